// The workspace record: the folder, filter and photo, autosaved a second
// after they change and brought back once per start, and the ratings the
// catalogue has not stored yet, saved as soon as a write of them fails so
// that the next start sends them again.
import type { CullingFields, CullingFilter, CullingStore, PendingRating, RatingPair } from '../../../stores/culling';
import { CULLING_FILTERS } from '../../../stores/culling';
import type { ColorLabel, RatingTag } from '../../../records/library';
import type { Invoke } from '../../../bridge';
import { CULLING_VIEWS, type CullingView, type UiFields, type UiOperations } from '../../../stores/ui';

/** The parts of the UI store the workspace keeps: the view and the grid's position. */
export interface WorkspaceUi {
  getState(): Pick<UiFields, 'cullingView' | 'gridTop'> & Pick<UiOperations, 'setCullingView' | 'setGridTop'>;
  subscribe(listener: (state: Pick<UiFields, 'cullingView' | 'gridTop'>, before: Pick<UiFields, 'cullingView' | 'gridTop'>) => void): () => void;
}

export const WORKSPACE_FILE = 'culling-session';
/** Quiet time before the workspace is saved. */
export const AUTOSAVE_MS = 1000;

export interface WorkspaceRecord {
  activeFolderId: string;
  activeFilter: string;
  currentAssetIndex: number;
  savedAt: number;
  /** The ratings not yet stored when the record was saved, in queue order. */
  pendingRatings: RatingPair[];
  /** How the list was shown; absent in older records (the loupe). */
  cullingView?: CullingView;
  /** The photo at the grid's top-left corner, by its position in the list. */
  gridTop?: number;
}

export interface WorkspaceAutosave {
  /** Saves the record now (after a save under way); resolves once it has ended. */
  saveNow(): Promise<void>;
  /** Resolves once every save asked for so far has ended. */
  settled(): Promise<void>;
  stop(): void;
}

const samePosition = (a: CullingFields, b: CullingFields) =>
  a.activeFolderId === b.activeFolderId && a.activeFilter === b.activeFilter && a.currentAssetIndex === b.currentAssetIndex;

/**
 * Saves the workspace 1000 ms after the last change of the position while a
 * folder is active, and at once whenever the unstored ratings it must keep
 * change: while writes of them fail, and when ratings the saved record holds
 * are no longer pending (stored, or rated again). One save runs at a time;
 * each writes the state of its own moment.
 */
export function startWorkspaceAutosave(store: CullingStore, invoke: Invoke, ui?: WorkspaceUi): WorkspaceAutosave {
  let timer: ReturnType<typeof setTimeout> | null = null;
  let saving: Promise<void> = Promise.resolve();
  let waiting = false;
  // The pending ratings of the last record written.
  let savedPending: RatingPair[] = [];

  function write(): Promise<void> {
    const { activeFolderId, activeFilter, currentAssetIndex, ratingQueue } = store.getState();
    if (activeFolderId === null) return Promise.resolve();
    const pendingRatings = [...ratingQueue] as RatingPair[];
    const record: WorkspaceRecord = { activeFolderId, activeFilter, currentAssetIndex, savedAt: Date.now(), pendingRatings };
    if (ui) {
      const { cullingView, gridTop } = ui.getState();
      record.cullingView = cullingView;
      const top = gridTop[activeFolderId];
      if (top !== undefined) record.gridTop = top;
    }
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

  function later() {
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
    if (samePosition(state, before) || state.activeFolderId === null) return;
    later();
  });
  const stopUi = ui?.subscribe((state, before) => {
    if (store.getState().activeFolderId === null) return;
    if (state.cullingView !== before.cullingView || state.gridTop !== before.gridTop) later();
  });
  const stop = () => {
    stopCulling();
    stopUi?.();
  };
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
const COLOR_LABELS: readonly unknown[] = ['none', 'red', 'yellow', 'green', 'blue', 'purple'] satisfies ColorLabel[];

/** The well-formed parts of one saved pending rating: a bare flag (older records) or its parts. */
function pendingParts(value: unknown): PendingRating {
  if (RATING_TAGS.includes(value)) return { ratingTag: value as RatingTag };
  if (!value || typeof value !== 'object') return {};
  const { ratingTag, stars, colorLabel } = value as Record<string, unknown>;
  const parts: PendingRating = {};
  if (RATING_TAGS.includes(ratingTag)) parts.ratingTag = ratingTag as RatingTag;
  if (Number.isInteger(stars) && (stars as number) >= 0 && (stars as number) <= 5) parts.stars = stars as number;
  if (COLOR_LABELS.includes(colorLabel)) parts.colorLabel = colorLabel as ColorLabel;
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

const wholeAtLeast0 = (value: unknown): value is number => typeof value === 'number' && Number.isInteger(value) && value >= 0;

export interface RestoreDeps {
  store: CullingStore;
  invoke: Invoke;
  /** Where the view and the grid's position are brought back to; not restored without. */
  ui?: WorkspaceUi;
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
export function startWorkspaceRestore({ store, invoke, ui, restoreEnabled }: RestoreDeps): () => void {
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
    const index = saved.currentAssetIndex;
    store.getState().setCurrentAssetIndex(wholeAtLeast0(index) ? index : 0);
    if (ui && saved.activeFolderId) {
      if (wholeAtLeast0(saved.gridTop)) ui.getState().setGridTop(saved.activeFolderId, saved.gridTop);
      if (CULLING_VIEWS.includes(saved.cullingView as CullingView)) ui.getState().setCullingView(saved.cullingView!);
    }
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
