// The workspace record: autosaved a second after the folder, filter or photo
// changes, and brought back once per start.
import type { CullingFilter, CullingStore } from '../../../stores/culling';
import { CULLING_FILTERS } from '../../../stores/culling';
import type { Invoke } from '../../../bridge';

export const WORKSPACE_FILE = 'culling-session';
/** Quiet time before the workspace is saved. */
export const AUTOSAVE_MS = 1000;

export interface WorkspaceRecord {
  activeFolderId: string;
  activeFilter: string;
  currentAssetIndex: number;
  savedAt: number;
}

/** Saves the workspace 1000 ms after the last change while a folder is active; returns the stop function. */
export function startWorkspaceAutosave(store: CullingStore, invoke: Invoke): () => void {
  let timer: ReturnType<typeof setTimeout> | null = null;
  const stop = store.subscribe((state, before) => {
    if (
      state.activeFolderId === before.activeFolderId &&
      state.activeFilter === before.activeFilter &&
      state.currentAssetIndex === before.currentAssetIndex
    )
      return;
    if (state.activeFolderId === null) return;
    if (timer !== null) clearTimeout(timer);
    timer = setTimeout(() => {
      timer = null;
      const { activeFolderId, activeFilter, currentAssetIndex } = store.getState();
      if (activeFolderId === null) return;
      const record: WorkspaceRecord = { activeFolderId, activeFilter, currentAssetIndex, savedAt: Date.now() };
      invoke('save_emergency_data', { filename: WORKSPACE_FILE, data: record }).catch((error: unknown) =>
        console.warn('Cannot save the workspace:', error),
      );
    }, AUTOSAVE_MS);
  });
  return () => {
    stop();
    if (timer !== null) clearTimeout(timer);
  };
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
 */
export function startWorkspaceRestore({ store, invoke, restoreEnabled }: RestoreDeps): () => void {
  let triedSaved = false;
  let busy = false;

  async function restoreSaved(): Promise<boolean> {
    if (!(await restoreEnabled().catch(() => true))) return false;
    const saved = readRecord(await invoke('load_emergency_data', { filename: WORKSPACE_FILE }).catch(() => null));
    const state = store.getState();
    if (!saved || !state.folders.some((folder) => folder.id === saved.activeFolderId)) return false;
    if (state.folders.some((folder) => folder.id === state.activeFolderId)) return true;
    state.setActiveFolderId(saved.activeFolderId ?? null);
    if (CULLING_FILTERS.includes(saved.activeFilter as CullingFilter))
      store.getState().setActiveFilter(saved.activeFilter as CullingFilter);
    const index = saved.currentAssetIndex;
    store.getState().setCurrentAssetIndex(typeof index === 'number' && Number.isInteger(index) && index >= 0 ? index : 0);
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
