// The culling store ("culling-store"): the folder being culled, its loaded
// photo list, the photo on screen, the scan flag and the ratings not yet
// written. Not persisted; the workspace record brings the position back.
import { create, type StoreApi, type UseBoundStore } from 'zustand';
import type { FileState, LibraryFolder, PhotoAsset, RatingTag } from '../records/library';

export type CullingFilter = 'all' | 'keep' | 'maybe' | 'reject' | 'client-selected';
export const CULLING_FILTERS: readonly CullingFilter[] = ['all', 'keep', 'maybe', 'reject', 'client-selected'];

export interface ScanProgress {
  processed: number;
  total: number;
  currentFile?: string;
}

/** Preview files of one photo as a `preview://ready` event names them; absent means unknown. */
export interface PreviewPaths {
  thumbnailCachePath?: string;
  previewCachePath?: string;
}

/** One finished preview: [asset id, its files]. */
export type PreviewResult = [string, PreviewPaths];

/** One queued rating: [asset id, tag]. */
export type RatingPair = [string, RatingTag];

/** One rating change that undo can take back: the photo and the rating it had before. */
export interface RatingChange {
  assetId: string;
  before: RatingTag;
}

/** Most rating changes undo remembers; older ones are forgotten. */
export const UNDO_LIMIT = 500;

export interface CullingFields {
  folders: LibraryFolder[];
  activeFolderId: string | null;
  activeFilter: CullingFilter;
  assetIds: string[];
  /** Whether `assetIds` holds only the first window of the list while the whole is read. */
  listPartial: boolean;
  assetMap: Map<string, PhotoAsset>;
  currentAssetIndex: number;
  currentAsset: PhotoAsset | null;
  isScanning: boolean;
  scanProgress: ScanProgress | null;
  /** Files the last scan left out because their names are not valid UTF-8; 0 when none or once the notice is closed. */
  skippedUnreadableNames: number;
  /** Files the last scan left out because their type is not supported; 0 when none or once the notice is closed. */
  skippedUnsupported: number;
  /** Ratings the last scan took from XMP sidecars, and the previews after it from the cameras; 0 when none or once the notice is closed. */
  ratingsFromSidecars: number;
  /** Ratings not yet sent, in the order they were first made. */
  ratingQueue: Map<string, RatingTag>;
  /** The rating changes made, oldest first, that undo takes back one at a time. */
  ratingHistory: RatingChange[];
}

export interface CullingOperations {
  setFolders(folders: LibraryFolder[]): void;
  /** Makes `id` active; empties the list and the photo on screen until the new list arrives. The active folder again changes nothing. */
  setActiveFolderId(id: string | null): void;
  /**
   * Changes the filter; the index stays until the new list arrives, which then
   * keeps the photo on screen (see keptIndex). The active filter again changes nothing.
   */
  setActiveFilter(filter: CullingFilter): void;
  /** Replaces the list's ids; `partial` when they are only its first window. */
  setAssetIds(ids: string[], partial?: boolean): void;
  /** Replaces the loaded assets, merging in (and consuming) preview results that arrived earlier. */
  setAssetMap(assets: PhotoAsset[]): void;
  setCurrentAssetIndex(index: number): void;
  setCurrentAsset(asset: PhotoAsset | null): void;
  setIsScanning(scanning: boolean): void;
  setScanProgress(progress: ScanProgress | null): void;
  setSkippedUnreadableNames(count: number): void;
  setSkippedUnsupported(count: number): void;
  setRatingsFromSidecars(count: number): void;
  /** One photo on; nothing at the last one. */
  goToNext(): void;
  /** One photo back; nothing at the first one. */
  goToPrev(): void;
  /** Goes to `index` when it is inside the list; otherwise nothing. */
  goToIndex(index: number): void;
  /** Makes the next folder of the list active (stays at the last; first when none is active). */
  goToNextFolder(): void;
  /** Makes the previous folder of the list active (stays at the first; first when none is active). */
  goToPrevFolder(): void;
  /**
   * Queues `tag` for `assetId` (a later rating of the same photo replaces it in
   * place) and shows it at once on the current photo. A rating that differs
   * from the photo's rating is remembered for undo.
   */
  applyRating(assetId: string, tag: RatingTag): void;
  /**
   * Takes back the last remembered rating change: queues the rating the photo
   * had before, like any rating, and goes to that photo when it is in the
   * list. Returns the change, or null when there is none.
   */
  undoRating(): RatingChange | null;
  /** Empties the queue; returns its ratings in queue order. */
  flushRatingQueue(): RatingPair[];
  /** Merges finished preview files into the loaded asset, or keeps them until its list loads. */
  applyPreviewReady(assetId: string, paths: PreviewPaths): void;
  /** applyPreviewReady for many results in order, with one change of the store for all of them. */
  applyPreviewsReady(results: readonly PreviewResult[]): void;
  /** Marks a loaded asset's preview as failed with `code`. */
  applyPreviewFailed(assetId: string, code: string): void;
  /** Sets a loaded asset's file state (and why it cannot be read, for unreadable); the photo on screen too. */
  applyFileState(assetId: string, state: FileState, error?: string | null): void;
  /** Forgets every preview file: all loaded assets go back to "pending". */
  clearPreviewCaches(): void;
}

export type CullingState = CullingFields & CullingOperations;
export type CullingStore = UseBoundStore<StoreApi<CullingState>>;

/** The start values. */
export function cullingStart(): CullingFields {
  return {
    folders: [],
    activeFolderId: null,
    activeFilter: 'all',
    assetIds: [],
    listPartial: false,
    assetMap: new Map(),
    currentAssetIndex: -1,
    currentAsset: null,
    isScanning: false,
    scanProgress: null,
    skippedUnreadableNames: 0,
    skippedUnsupported: 0,
    ratingsFromSidecars: 0,
    ratingQueue: new Map(),
    ratingHistory: [],
  };
}

/**
 * `asset` with the preview files of `paths` merged in, or null when neither
 * file changes. A given path replaces the old one; the status becomes
 * "ready" when the photo then has either file.
 */
export function mergePreview(asset: PhotoAsset, paths: PreviewPaths): PhotoAsset | null {
  const thumbnailCachePath = paths.thumbnailCachePath || asset.thumbnailCachePath;
  const previewCachePath = paths.previewCachePath || asset.previewCachePath;
  if (thumbnailCachePath === asset.thumbnailCachePath && previewCachePath === asset.previewCachePath) return null;
  return {
    ...asset,
    thumbnailCachePath,
    previewCachePath,
    previewStatus: thumbnailCachePath || previewCachePath ? 'ready' : asset.previewStatus,
  };
}

function targetFolder(folders: LibraryFolder[], activeId: string | null, step: 1 | -1): string | null {
  const at = folders.findIndex((folder) => folder.id === activeId);
  if (at < 0) return folders[0]?.id ?? null;
  return folders[Math.min(folders.length - 1, Math.max(0, at + step))]?.id ?? null;
}

function withoutPreview(asset: PhotoAsset): PhotoAsset {
  return {
    ...asset,
    previewStatus: 'pending',
    thumbnailCachePath: null,
    previewCachePath: null,
    detailCachePath: null,
    errorCode: null,
  };
}

/** The rating `assetId` shows now: queued, else on screen, else as loaded; "none" when unknown. */
function shownRating(state: CullingFields, assetId: string): RatingTag {
  const { ratingQueue, currentAsset, assetMap } = state;
  return (
    ratingQueue.get(assetId) ??
    (currentAsset?.id === assetId ? currentAsset.ratingTag : assetMap.get(assetId)?.ratingTag) ??
    'none'
  );
}

/** The fields that queue `tag` for `assetId` and show it on the current photo. */
function queued(state: CullingFields, assetId: string, tag: RatingTag): Partial<CullingFields> {
  const queue = new Map(state.ratingQueue);
  queue.set(assetId, tag);
  const { currentAsset } = state;
  return {
    ratingQueue: queue,
    ...(currentAsset?.id === assetId ? { currentAsset: { ...currentAsset, ratingTag: tag } } : {}),
  };
}

/** A new culling store with its own pending-preview map; the app uses `useCullingStore`. */
export function createCullingStore(): CullingStore {
  // Preview results from their arrival until a list load has applied them,
  // including results for photos not in the loaded list (yet).
  const pending = new Map<string, PreviewPaths>();

  return create<CullingState>()((set, get) => ({
    ...cullingStart(),
    setFolders: (folders) => set({ folders }),
    setActiveFolderId: (activeFolderId) => {
      // The folder already open stays as it is: its list would not be read again.
      if (activeFolderId === get().activeFolderId) return;
      set({ activeFolderId, currentAssetIndex: 0, assetIds: [], listPartial: false, currentAsset: null });
    },
    setActiveFilter: (activeFilter) => {
      if (activeFilter !== get().activeFilter) set({ activeFilter });
    },
    setAssetIds: (assetIds, partial = false) => set({ assetIds, listPartial: partial }),
    setAssetMap: (assets) => {
      const assetMap = new Map<string, PhotoAsset>();
      for (const asset of assets) {
        const paths = pending.get(asset.id);
        if (paths) pending.delete(asset.id);
        assetMap.set(asset.id, (paths && mergePreview(asset, paths)) || asset);
      }
      set({ assetMap });
    },
    setCurrentAssetIndex: (currentAssetIndex) => set({ currentAssetIndex }),
    setCurrentAsset: (currentAsset) => set({ currentAsset }),
    setIsScanning: (isScanning) => set({ isScanning }),
    setScanProgress: (scanProgress) => set({ scanProgress }),
    setSkippedUnreadableNames: (skippedUnreadableNames) => set({ skippedUnreadableNames }),
    setSkippedUnsupported: (skippedUnsupported) => set({ skippedUnsupported }),
    setRatingsFromSidecars: (ratingsFromSidecars) => set({ ratingsFromSidecars }),
    goToNext: () => {
      const { currentAssetIndex, assetIds } = get();
      if (currentAssetIndex < assetIds.length - 1) set({ currentAssetIndex: currentAssetIndex + 1 });
    },
    goToPrev: () => {
      const { currentAssetIndex } = get();
      if (currentAssetIndex > 0) set({ currentAssetIndex: currentAssetIndex - 1 });
    },
    goToIndex: (index) => {
      if (Number.isInteger(index) && index >= 0 && index < get().assetIds.length) set({ currentAssetIndex: index });
    },
    goToNextFolder: () => {
      const { folders, activeFolderId, setActiveFolderId } = get();
      const target = targetFolder(folders, activeFolderId, 1);
      if (target !== null && target !== activeFolderId) setActiveFolderId(target);
    },
    goToPrevFolder: () => {
      const { folders, activeFolderId, setActiveFolderId } = get();
      const target = targetFolder(folders, activeFolderId, -1);
      if (target !== null && target !== activeFolderId) setActiveFolderId(target);
    },
    applyRating: (assetId, tag) => {
      const state = get();
      const before = shownRating(state, assetId);
      const history =
        before === tag ? state.ratingHistory : [...state.ratingHistory, { assetId, before }].slice(-UNDO_LIMIT);
      set({ ...queued(state, assetId, tag), ratingHistory: history });
    },
    undoRating: () => {
      const state = get();
      const change = state.ratingHistory.at(-1);
      if (!change) return null;
      const index = state.assetIds.indexOf(change.assetId);
      const onScreen = index >= 0 ? state.assetMap.get(change.assetId) : undefined;
      set({
        ...queued(state, change.assetId, change.before),
        ratingHistory: state.ratingHistory.slice(0, -1),
        ...(onScreen && index !== state.currentAssetIndex
          ? { currentAssetIndex: index, currentAsset: { ...onScreen, ratingTag: change.before } }
          : {}),
      });
      return change;
    },
    flushRatingQueue: () => {
      const pairs = [...get().ratingQueue] as RatingPair[];
      if (pairs.length > 0) set({ ratingQueue: new Map() });
      return pairs;
    },
    applyPreviewReady: (assetId, paths) => get().applyPreviewsReady([[assetId, paths]]),
    applyPreviewsReady: (results) => {
      const { assetMap, currentAsset } = get();
      // Copied once, on the first change: a folder's worth of results must not copy the map each time.
      let next: Map<string, PhotoAsset> | null = null;
      let current = currentAsset;
      for (const [assetId, paths] of results) {
        const given: PreviewPaths = {};
        if (paths.thumbnailCachePath) given.thumbnailCachePath = paths.thumbnailCachePath;
        if (paths.previewCachePath) given.previewCachePath = paths.previewCachePath;
        pending.set(assetId, { ...pending.get(assetId), ...given });
        const loaded = (next ?? assetMap).get(assetId);
        const merged = loaded && mergePreview(loaded, given);
        if (!merged) continue;
        next ??= new Map(assetMap);
        next.set(assetId, merged);
        // The photo on screen keeps its own fields (a rating just made) and takes the new files.
        if (current?.id === assetId) current = mergePreview(current, given) ?? current;
      }
      if (next) set({ assetMap: next, currentAsset: current });
    },
    applyPreviewFailed: (assetId, code) => {
      const { assetMap, currentAsset } = get();
      const loaded = assetMap.get(assetId);
      if (!loaded) return;
      const next = new Map(assetMap);
      next.set(assetId, { ...loaded, previewStatus: 'error', errorCode: code });
      set({
        assetMap: next,
        currentAsset:
          currentAsset?.id === assetId ? { ...currentAsset, previewStatus: 'error', errorCode: code } : currentAsset,
      });
    },
    applyFileState: (assetId, fileState, fileError = null) => {
      const { assetMap, currentAsset } = get();
      const loaded = assetMap.get(assetId);
      if (!loaded || (loaded.fileState === fileState && (loaded.fileError ?? null) === fileError)) return;
      const next = new Map(assetMap);
      next.set(assetId, { ...loaded, fileState, fileError });
      set({
        assetMap: next,
        currentAsset: currentAsset?.id === assetId ? { ...currentAsset, fileState, fileError } : currentAsset,
      });
    },
    clearPreviewCaches: () => {
      pending.clear();
      const { assetMap, currentAsset } = get();
      const next = new Map<string, PhotoAsset>();
      for (const [id, asset] of assetMap) next.set(id, withoutPreview(asset));
      set({ assetMap: next, currentAsset: currentAsset && withoutPreview(currentAsset) });
    },
  }));
}

/** The one culling store every culling view reads. */
export const useCullingStore = createCullingStore();
