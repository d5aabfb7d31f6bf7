// The workspace record: the folder, filters and photo, how the culling
// screen shows them (with the compared photos), autosaved a second
// after they change and brought back once per start, and the ratings the
// catalogue has not stored yet, saved as soon as a write of them fails so
// that the next start sends them again.
import type { CullingFields, CullingFilter, CullingStore, PendingRating, RatingPair } from '../../../stores/culling';
import { CULLING_FILTERS } from '../../../stores/culling';
import type { ColorLabel, RatingTag } from '../../../records/library';
import { COLOR_LABELS, readRefinement, sameRefinement, type RatingRefinement } from '../../../lib/ratingFilter';
import type { Invoke } from '../../../bridge';
import { MIN_PANES, useCompareStore } from '../../../stores/compare';
import { CULLING_VIEWS, useUiStore, type CullingView } from '../../../stores/ui';

export const WORKSPACE_FILE = 'culling-session';
/** Quiet time before the workspace is saved. */
export const AUTOSAVE_MS = 1000;

export interface WorkspaceRecord {
  activeFolderId: string;
  activeFilter: string;
  /** The stars and label filter; records saved before it existed have none, which narrows nothing. */
  refinement?: RatingRefinement;
  currentAssetIndex: number;
  /** How the culling screen showed the photos; older records have none (the loupe). */
  cullingView?: CullingView;
  /** The photos of the compare view's panes while it was shown. */
  compareIds?: string[];
  /** The photo at the grid's top-left corner, by its position in the list. */
  gridTop?: number;
  savedAt: number;
  /** The ratings not yet stored when the record was saved, in queue order. */
  pendingRatings: RatingPair[];
}

export interface WorkspaceAutosave {
  /** Saves the record now (after a save under way); resolves once it has ended. */
  saveNow(): Promise<void>;
  /** Resolves once every save asked for so far has ended. */
  settled(): Promise<void>;
  stop(): void;
}

/** How the culling screen shows the photos of `folderId` now, as the record keeps it. */
function currentView(folderId: string): Pick<WorkspaceRecord, 'cullingView' | 'compareIds' | 'gridTop'> {
  const { cullingView, gridTop } = useUiStore.getState();
  const top = gridTop[folderId];
  return {
    cullingView,
    ...(cullingView === 'compare' ? { compareIds: [...useCompareStore.getState().paneIds] } : {}),
    ...(top !== undefined ? { gridTop: top } : {}),
  };
}

const samePosition = (a: CullingFields, b: CullingFields) =>
  a.activeFolderId === b.activeFolderId &&
  a.activeFilter === b.activeFilter &&
  sameRefinement(a.refinement, b.refinement) &&
  a.currentAssetIndex === b.currentAssetIndex;

/**
 * Saves the workspace 1000 ms after the last change of the position while a
 * folder is active, and at once whenever the unstored ratings it must keep
 * change: while writes of them fail, and when ratings the saved record holds
 * are no longer pending (stored, or rated again). One save runs at a time;
 * each writes the state of its own moment.
 */
export function startWorkspaceAutosave(store: CullingStore, invoke: Invoke): WorkspaceAutosave {
  let timer: ReturnType<typeof setTimeout> | null = null;
  let saving: Promise<void> = Promise.resolve();
  let waiting = false;
  // The pending ratings of the last record written.
  let savedPending: RatingPair[] = [];

  function write(): Promise<void> {
    const { activeFolderId, activeFilter, refinement, currentAssetIndex, ratingQueue } = store.getState();
    if (activeFolderId === null) return Promise.resolve();
    const pendingRatings = [...ratingQueue] as RatingPair[];
    const record: WorkspaceRecord = {
      activeFolderId,
      activeFilter,
      refinement,
      currentAssetIndex,
      ...currentView(activeFolderId),
      savedAt: Date.now(),
      pendingRatings,
    };
    return invoke('save_emergency_data', { filename: WORKSPACE_FILE, data: record }).then(
      () => void (savedPending = pendingRatings),
      (error: unknown) => console.warn('Cannot save the workspace:', error),
    );
  }

  // A save asked for while another waits to start is the same save.
  function save(): void {
    if (waiting) return;
    waiting = true;
    saving = saving.then(() => {
      waiting = false;
      return write();
    });
  }

  const stale = (state: CullingFields) => savedPending.some(([id, parts]) => state.ratingQueue.get(id) !== parts);

  function saveLater(): void {
    if (store.getState().activeFolderId === null) return;
    if (timer !== null) clearTimeout(timer);
    timer = setTimeout(() => {
      timer = null;
      save();
    }, AUTOSAVE_MS);
  }

  const stopCulling = store.subscribe((state, before) => {
    if (state.ratingQueue !== before.ratingQueue || state.ratingSaveError !== before.ratingSaveError) {
      if (state.ratingSaveError !== null || stale(state)) save();
    }
    if (!samePosition(state, before)) saveLater();
  });
  const stopView = useUiStore.subscribe((state, before) => {
    if (state.cullingView !== before.cullingView || state.gridTop !== before.gridTop) saveLater();
  });
  const stopCompare = useCompareStore.subscribe((state, before) => {
    if (state.paneIds !== before.paneIds) saveLater();
  });
  const stop = () => [stopCulling, stopView, stopCompare].forEach((end) => end());
  return {
    saveNow: () => {
      save();
      return saving;
    },
    settled: () => saving,
    stop: () => {
      stop();
      if (timer !== null) clearTimeout(timer);
    },
  };
}

const RATING_TAGS: readonly unknown[] = ['none', 'keep', 'maybe', 'reject'] satisfies RatingTag[];

/** The well-formed parts of one saved pending rating: a bare flag (older records) or its parts. */
function pendingParts(value: unknown): PendingRating {
  if (RATING_TAGS.includes(value)) return { ratingTag: value as RatingTag };
  if (!value || typeof value !== 'object') return {};
  const { ratingTag, stars, colorLabel } = value as Record<string, unknown>;
  const parts: PendingRating = {};
  if (RATING_TAGS.includes(ratingTag)) parts.ratingTag = ratingTag as RatingTag;
  if (Number.isInteger(stars) && (stars as number) >= 0 && (stars as number) <= 5) parts.stars = stars as number;
  if ((COLOR_LABELS as readonly unknown[]).includes(colorLabel)) parts.colorLabel = colorLabel as ColorLabel;
  return parts;
}

/** The well-formed [asset id, rating parts] pairs of a record's `pendingRatings`. */
function pendingPairs(value: unknown): RatingPair[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((pair): RatingPair[] => {
    if (!Array.isArray(pair) || pair.length !== 2 || typeof pair[0] !== 'string') return [];
    const parts = pendingParts(pair[1]);
    return Object.keys(parts).length > 0 ? [[pair[0], parts]] : [];
  });
}

function readRecord(value: unknown): Partial<WorkspaceRecord> | null {
  const record = typeof value === 'string' ? safeParse(value) : value;
  return record && typeof record === 'object' ? (record as Partial<WorkspaceRecord>) : null;
}

function safeParse(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

/**
 * Shows the photos as the record says; compare only with at least two
 * well-formed ids, else the loupe. The grid goes back to its position.
 */
function restoreView({ activeFolderId, cullingView, compareIds, gridTop }: Partial<WorkspaceRecord>): void {
  const whole = typeof gridTop === 'number' && Number.isInteger(gridTop) && gridTop >= 0;
  if (activeFolderId && whole) useUiStore.getState().setGridTop(activeFolderId, gridTop);
  if (!CULLING_VIEWS.includes(cullingView as CullingView)) return;
  if (cullingView !== 'compare') return useUiStore.getState().setCullingView(cullingView as CullingView);
  const ids = Array.isArray(compareIds) ? compareIds.filter((id): id is string => typeof id === 'string') : [];
  if (ids.length < MIN_PANES || !useCompareStore.getState().openCompare(ids)) useUiStore.getState().setCullingView('loupe');
}

export interface RestoreDeps {
  store: CullingStore;
  invoke: Invoke;
  /** False: start-up opens the first folder instead of the saved workspace. */
  restoreEnabled: () => Promise<boolean>;
}

/**
 * Starts the restore: whenever the folder list is non-empty and the active
 * folder is not in it, the first time the saved workspace (when its folder
 * still exists and restoring is on), otherwise the first folder becomes active.
 * The first time, the saved record's unstored ratings are queued again
 * whatever else it restores.
 */
export function startWorkspaceRestore({ store, invoke, restoreEnabled }: RestoreDeps): () => void {
  let triedSaved = false;
  let busy = false;

  async function restoreSaved(): Promise<boolean> {
    const saved = readRecord(await invoke('load_emergency_data', { filename: WORKSPACE_FILE }).catch(() => null));
    const pending = pendingPairs(saved?.pendingRatings);
    if (pending.length > 0) store.getState().requeueRatings(pending);
    if (!(await restoreEnabled().catch(() => true))) return false;
    const state = store.getState();
    if (!saved || !state.folders.some((folder) => folder.id === saved.activeFolderId)) return false;
    if (state.folders.some((folder) => folder.id === state.activeFolderId)) return true;
    state.setActiveFolderId(saved.activeFolderId ?? null);
    if (CULLING_FILTERS.includes(saved.activeFilter as CullingFilter))
      store.getState().setActiveFilter(saved.activeFilter as CullingFilter);
    store.getState().setRefinement(readRefinement(saved.refinement));
    const index = saved.currentAssetIndex;
    store.getState().setCurrentAssetIndex(typeof index === 'number' && Number.isInteger(index) && index >= 0 ? index : 0);
    restoreView(saved);
    return true;
  }

  async function check() {
    const { folders, activeFolderId } = store.getState();
    if (busy || folders.length === 0 || folders.some((folder) => folder.id === activeFolderId)) return;
    busy = true;
    try {
      if (!triedSaved) {
        triedSaved = true;
        if (await restoreSaved()) return;
      }
      const now = store.getState();
      const first = now.folders[0];
      if (first && !now.folders.some((folder) => folder.id === now.activeFolderId)) now.setActiveFolderId(first.id);
    } finally {
      busy = false;
    }
  }

  void check();
  const stop = store.subscribe((state, before) => {
    if (state.folders !== before.folders || state.activeFolderId !== before.activeFolderId) void check();
  });
  return stop;
}
