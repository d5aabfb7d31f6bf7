// The culling store ("culling-store"): the folder being culled, its loaded
// photo list, the photo on screen, the scan flag and the ratings not yet
// stored. Not persisted; the workspace record brings the position and the
// unstored ratings back.
import { create, type StoreApi, type UseBoundStore } from 'zustand';
import type { FileState, LibraryFolder, PhotoAsset, RatingTag } from '../records/library';
import { NO_REFINEMENT, sameRefinement, type CullingFilter, type RatingParts, type RatingRefinement } from '../lib/ratingFilter';

export {
  COLOR_LABELS,
  NO_REFINEMENT,
  type CullingFilter,
  type RatingParts,
  type RatingRefinement,
  type StarsFilter,
} from '../lib/ratingFilter';

export const CULLING_FILTERS: readonly CullingFilter[] = ['all', 'keep', 'maybe', 'reject', 'unrated', 'client-selected'];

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

export type RatingField = keyof RatingParts;

/** One part of a rating set to a value. */
export type RatingEdit = { [F in RatingField]: { field: F; value: RatingParts[F] } }[RatingField];

/** The parts of a photo's rating not stored yet; a part left out is not pending. */
export type PendingRating = Partial<RatingParts>;

/** The rating the catalogue holds for a photo: [asset id, its parts]. */
export type StoredRating = [string, RatingParts];

/** One queued rating: [asset id, its pending parts]. */
export type RatingPair = [string, PendingRating];

/** One rating change that undo takes back and redo makes again: the photo, the part's value before and after. */
export type RatingChange = {
  [F in RatingField]: {
    assetId: string;
    /** The photo's folder and file name, to tell the change when the photo has left the list. */
    folderId: string;
    fileName: string;
    field: F;
    before: RatingParts[F];
    after: RatingParts[F];
    /** Shared by the changes made as one step (several photos rated at once), which undo and redo take together. */
    step?: number;
  };
}[RatingField];

/** Most rating changes undo remembers; older ones are forgotten. */
export const UNDO_LIMIT = 500;

export interface CullingFields {
  folders: LibraryFolder[];
  activeFolderId: string | null;
  activeFilter: CullingFilter;
  /** The stars and label filter combined with `activeFilter`. */
  refinement: RatingRefinement;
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
  /**
   * Ratings the catalogue has not confirmed yet, in the order they were first
   * made: a rating stays here until a write that carried it succeeds.
   */
  ratingQueue: Map<string, PendingRating>;
  /** Why the last write of the queue failed; null while writes succeed. */
  ratingSaveError: string | null;
  /** The rating changes made, oldest first, that undo takes back one at a time. */
  ratingHistory: RatingChange[];
  /** The changes undo took back, the last taken back last, that redo makes again; a new rating forgets them. */
  ratingFuture: RatingChange[];
  /**
   * A photo that undo or redo went to while it was not in the filtered list:
   * the next list that holds it shows it. Stepping, another filter or
   * another folder forgets it.
   */
  returnTo: string | null;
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
  /** Changes the stars and label filter the same way. */
  setRefinement(refinement: RatingRefinement): void;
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
   * place); views show it at once (shownPart). A rating that differs
   * from the photo's rating is remembered for undo.
   */
  applyRating(assetId: string, tag: RatingTag): void;
  /** applyRating for any part of the rating: the flag, the stars or the colour label. */
  applyRatingEdit(assetId: string, edit: RatingEdit): void;
  /** applyRatingEdit for several photos at once: one step of undo, which takes them all back. */
  applyRatingEdits(edits: readonly [string, RatingEdit][]): void;
  /**
   * Takes back the last remembered rating change: queues the rating the photo
   * had before, like any rating, and goes to that photo when it is in the
   * list. Returns the change, or null when there is none. The changes of one
   * step go back together; the first of them is the one returned and gone to.
   */
  undoRating(): RatingChange | null;
  /** Makes the last change undo took back again, the same way; returns it, or null when there is none. */
  redoRating(): RatingChange | null;
  /**
   * Takes `pairs` out of the queue after a write that carried them ended
   * (stored, or refused for photos the catalogue no longer has): each part
   * still queued with the same value. A later rating of the part stays
   * queued. Clears `ratingSaveError`.
   */
  ratingsWritten(pairs: readonly RatingPair[]): void;
  /**
   * Takes the ratings the catalogue now holds into the loaded photos (and
   * the photo on screen); photos not loaded are left alone.
   */
  applyStoredRatings(stored: readonly StoredRating[]): void;
  /** Records that a write of the queue failed with `error`; the queue keeps every rating. */
  ratingsNotWritten(error: string): void;
  /**
   * Queues ratings a restart brought back from the recovery folder, each
   * part unless the photo has a newer queued value of it; views show them at once.
   * They are not steps of undo.
   */
  requeueRatings(pairs: readonly RatingPair[]): void;
  /** Merges finished preview files into the loaded asset, or keeps them until its list loads. */
  applyPreviewReady(assetId: string, paths: PreviewPaths): void;
  /** applyPreviewReady for many results in order, with one change of the store for all of them. */
  applyPreviewsReady(results: readonly PreviewResult[]): void;
  /** Marks a loaded asset's preview as failed with `code`. */
  applyPreviewFailed(assetId: string, code: string): void;
  /** Sets a loaded asset's file state (and why it cannot be read, for unreadable); the photo on screen too. */
  applyFileState(assetId: string, state: FileState, error?: string | null): void;
  /** Forgets every preview file, or those of `assetIds`: the assets go back to "pending". */
  clearPreviewCaches(assetIds?: readonly string[]): void;
}

export type CullingState = CullingFields & CullingOperations;
export type CullingStore = UseBoundStore<StoreApi<CullingState>>;

/** The start values. */
export function cullingStart(): CullingFields {
  return {
    folders: [],
    activeFolderId: null,
    activeFilter: 'all',
    refinement: NO_REFINEMENT,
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
    ratingSaveError: null,
    ratingHistory: [],
    ratingFuture: [],
    returnTo: null,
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

/**
 * The value of `field` that `assetId` shows now: queued, else as stored
 * (the loaded row, which rating changes patch), else the photo on screen;
 * the empty value when unknown. The queue and the loaded rows are the only
 * holders of a rating; every view reads it through here.
 */
export function shownPart<F extends RatingField>(
  state: CullingFields,
  assetId: string,
  field: F,
  /** The photo's own record, for a photo the store does not hold (a client's pick). */
  own?: PhotoAsset,
): RatingParts[F] {
  const { ratingQueue, currentAsset, assetMap } = state;
  const photo = assetMap.get(assetId) ?? (currentAsset?.id === assetId ? currentAsset : own);
  return (ratingQueue.get(assetId)?.[field] ?? photo?.[field] ?? EMPTY_RATING[field]) as RatingParts[F];
}

/** All three parts `assetId` shows now (see shownPart). */
export function shownParts(state: CullingFields, assetId: string): RatingParts {
  return {
    ratingTag: shownPart(state, assetId, 'ratingTag'),
    stars: shownPart(state, assetId, 'stars'),
    colorLabel: shownPart(state, assetId, 'colorLabel'),
  };
}

/** The rating `assetId` shows now: queued, else as stored; "none" when unknown. */
export function shownRating(state: CullingFields, assetId: string): RatingTag {
  return shownPart(state, assetId, 'ratingTag');
}

/** A photo's rating parts before any is given. */
export const EMPTY_RATING: RatingParts = { ratingTag: 'none', stars: 0, colorLabel: 'none' };

/** The fields that queue `edit` for `assetId`. */
function queued(state: CullingFields, assetId: string, edit: RatingEdit): Partial<CullingFields> {
  const queue = new Map(state.ratingQueue);
  queue.set(assetId, { ...queue.get(assetId), [edit.field]: edit.value });
  return { ratingQueue: queue };
}

/**
 * The fields that queue `edit` for `assetId` and go to that photo: at once
 * when the list holds it, else (it left the filter) once a list that holds
 * it arrives.
 */
function revisited(state: CullingFields, assetId: string, edit: RatingEdit): Partial<CullingFields> {
  const index = state.assetIds.indexOf(assetId);
  const listed = index >= 0 ? state.assetMap.get(assetId) : undefined;
  if (!listed) return { ...queued(state, assetId, edit), returnTo: assetId };
  return {
    ...queued(state, assetId, edit),
    returnTo: null,
    ...(index !== state.currentAssetIndex ? { currentAssetIndex: index, currentAsset: listed } : {}),
  };
}

const editOf = (change: RatingChange, side: 'before' | 'after') => ({ field: change.field, value: change[side] }) as RatingEdit;

/** How many changes at the end of `changes` belong to the step of the last one. */
function stepLength(changes: readonly RatingChange[]): number {
  const step = changes.at(-1)?.step;
  if (step === undefined) return changes.length > 0 ? 1 : 0;
  let count = 0;
  while (count < changes.length && changes[changes.length - 1 - count]!.step === step) count += 1;
  return count;
}

/**
 * The fields that give the photos of `changes` (one step, first made first)
 * their `side` value: each queued, the first also gone to (see revisited).
 */
function revisitedStep(state: CullingFields, changes: readonly RatingChange[], side: 'before' | 'after'): Partial<CullingFields> {
  let next: CullingFields = state;
  for (const change of changes.slice(1)) next = { ...next, ...queued(next, change.assetId, editOf(change, side)) };
  return { ratingQueue: next.ratingQueue, currentAsset: next.currentAsset, ...revisited(next, changes[0]!.assetId, editOf(changes[0]!, side)) };
}

let lastStep = 0;

/** The change that `edit` of `assetId` makes from `before`, with the photo's folder and file name. */
function changeOf(state: CullingFields, assetId: string, edit: RatingEdit, before: RatingParts[RatingField]): RatingChange {
  const photo = state.currentAsset?.id === assetId ? state.currentAsset : state.assetMap.get(assetId);
  const where = { assetId, folderId: photo?.folderId ?? '', fileName: photo?.fileName ?? '' };
  return { ...where, field: edit.field, before, after: edit.value } as RatingChange;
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
      set({ activeFolderId, currentAssetIndex: 0, assetIds: [], listPartial: false, currentAsset: null, returnTo: null });
    },
    setActiveFilter: (activeFilter) => {
      if (activeFilter !== get().activeFilter) set({ activeFilter, returnTo: null });
    },
    setRefinement: (refinement) => {
      if (!sameRefinement(get().refinement, refinement)) set({ refinement, returnTo: null });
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
      if (currentAssetIndex < assetIds.length - 1) set({ currentAssetIndex: currentAssetIndex + 1, returnTo: null });
    },
    goToPrev: () => {
      const { currentAssetIndex } = get();
      if (currentAssetIndex > 0) set({ currentAssetIndex: currentAssetIndex - 1, returnTo: null });
    },
    goToIndex: (index) => {
      if (Number.isInteger(index) && index >= 0 && index < get().assetIds.length)
        set({ currentAssetIndex: index, returnTo: null });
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
    applyRating: (assetId, tag) => get().applyRatingEdit(assetId, { field: 'ratingTag', value: tag }),
    applyRatingEdit: (assetId, edit) => {
      const state = get();
      const before = shownPart(state, assetId, edit.field);
      if (before === edit.value) {
        set(queued(state, assetId, edit));
        return;
      }
      const history = [...state.ratingHistory, changeOf(state, assetId, edit, before)].slice(-UNDO_LIMIT);
      set({ ...queued(state, assetId, edit), ratingHistory: history, ratingFuture: [] });
    },
    applyRatingEdits: (edits) => {
      const state = get();
      let next: CullingFields = state;
      const step = edits.length > 1 ? (lastStep += 1) : undefined;
      const changes: RatingChange[] = [];
      for (const [assetId, edit] of edits) {
        const before = shownPart(next, assetId, edit.field);
        if (before !== edit.value) changes.push({ ...changeOf(next, assetId, edit, before), ...(step ? { step } : {}) });
        next = { ...next, ...queued(next, assetId, edit) };
      }
      set({
        ratingQueue: next.ratingQueue,
        currentAsset: next.currentAsset,
        ...(changes.length > 0
          ? { ratingHistory: [...state.ratingHistory, ...changes].slice(-UNDO_LIMIT), ratingFuture: [] }
          : {}),
      });
    },
    undoRating: () => {
      const state = get();
      const count = stepLength(state.ratingHistory);
      if (count === 0) return null;
      const changes = state.ratingHistory.slice(-count);
      set({
        ...revisitedStep(state, changes, 'before'),
        ratingHistory: state.ratingHistory.slice(0, -count),
        ratingFuture: [...state.ratingFuture, ...[...changes].reverse()],
      });
      return changes[0]!;
    },
    redoRating: () => {
      const state = get();
      const count = stepLength(state.ratingFuture);
      if (count === 0) return null;
      const changes = state.ratingFuture.slice(-count).reverse();
      set({
        ...revisitedStep(state, changes, 'after'),
        ratingHistory: [...state.ratingHistory, ...changes].slice(-UNDO_LIMIT),
        ratingFuture: state.ratingFuture.slice(0, -count),
      });
      return changes[0]!;
    },
    ratingsWritten: (pairs) => {
      const { ratingQueue } = get();
      const queue = new Map(ratingQueue);
      let changed = false;
      for (const [assetId, sent] of pairs) {
        const queuedParts = queue.get(assetId);
        if (!queuedParts) continue;
        const left: PendingRating = { ...queuedParts };
        for (const field of Object.keys(sent) as RatingField[]) if (left[field] === sent[field]) delete left[field];
        if (Object.keys(left).length === Object.keys(queuedParts).length) continue;
        changed = true;
        if (Object.keys(left).length === 0) queue.delete(assetId);
        else queue.set(assetId, left);
      }
      set({ ratingQueue: changed ? queue : ratingQueue, ratingSaveError: null });
    },
    applyStoredRatings: (stored) => {
      const { assetMap, currentAsset } = get();
      let next: Map<string, PhotoAsset> | null = null;
      let current = currentAsset;
      for (const [assetId, parts] of stored) {
        if (current?.id === assetId) current = { ...current, ...parts };
        const loaded = (next ?? assetMap).get(assetId);
        if (!loaded) continue;
        next ??= new Map(assetMap);
        next.set(assetId, { ...loaded, ...parts });
      }
      if (next || current !== currentAsset) set({ assetMap: next ?? assetMap, currentAsset: current });
    },
    ratingsNotWritten: (ratingSaveError) => set({ ratingSaveError }),
    requeueRatings: (pairs) => {
      let state: CullingFields = get();
      for (const [assetId, parts] of pairs)
        for (const field of Object.keys(parts) as RatingField[])
          if (state.ratingQueue.get(assetId)?.[field] === undefined)
            state = { ...state, ...queued(state, assetId, { field, value: parts[field] } as RatingEdit) };
      set({ ratingQueue: state.ratingQueue });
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
    clearPreviewCaches: (assetIds) => {
      const forgotten = assetIds ? new Set(assetIds) : null;
      const forgets = (id: string) => !forgotten || forgotten.has(id);
      for (const id of [...pending.keys()]) if (forgets(id)) pending.delete(id);
      const { assetMap, currentAsset } = get();
      const next = new Map<string, PhotoAsset>();
      for (const [id, asset] of assetMap) next.set(id, forgets(id) ? withoutPreview(asset) : asset);
      set({ assetMap: next, currentAsset: currentAsset && forgets(currentAsset.id) ? withoutPreview(currentAsset) : currentAsset });
    },
  }));
}

/** The one culling store every culling view reads. */
export const useCullingStore = createCullingStore();
