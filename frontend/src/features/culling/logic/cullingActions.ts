// The culling workflow's actions in the shared action registry: stepping
// (one photo, ten at a time, to the first or last), folder stepping, rating,
// clearing and undoing a rating, rescanning the open folder, writing its
// ratings to XMP sidecars, locking the
// detail view's zoom and leaving the detail view. Keys, the command palette
// and menus run them by id.
import type { QueryClient } from '@tanstack/react-query';
import { CULLING_ACTION } from '../../../actions/ids';
import { registerAction, type Action } from '../../../actions/registry';
import { PREFERENCES_KEY, type AppPreferences } from '../../../queries/preferences';
import type { RatingTag } from '../../../records/library';
import type { CullingStore } from '../../../stores/culling';
import { useUiStore } from '../../../stores/ui';

/** The commands that set the current photo's rating, with the rating they set. */
export const RATING_COMMANDS: Readonly<Record<string, RatingTag>> = {
  [CULLING_ACTION.keep]: 'keep',
  [CULLING_ACTION.maybe]: 'maybe',
  [CULLING_ACTION.reject]: 'reject',
  [CULLING_ACTION.clear]: 'none',
};

/** How many photos PageUp and PageDown move. */
export const PAGE_STEP = 10;

/**
 * The position `by` photos away from `index` in a list of `count`, held
 * inside the list; -1 for an empty list.
 */
export function steppedIndex(index: number, count: number, by: number): number {
  if (count <= 0) return -1;
  return Math.min(count - 1, Math.max(0, index + by));
}

export interface CullingActionDeps {
  store: CullingStore;
  client: QueryClient;
  /** Writes the rating queue now (before stepping to another folder); resolves once it is written. */
  flushRatings: () => void | Promise<void>;
  /** Scans the folder again (new files added, gone ones removed, ratings kept). */
  rescanFolder: (folderId: string) => void;
  /** Writes every rated photo of the folder to its XMP sidecar, as a task. */
  writeFolderSidecars: (folderId: string) => void | Promise<void>;
}

/**
 * Rates the photo on screen with `tag`, then steps on when auto-advance is
 * on (also while the preferences are not loaded yet) and it is not the last.
 * Clearing the rating ("none") stays on the photo. Nothing for a client's
 * pick shown from its web copy.
 */
export function ratePhoto({ store, client }: CullingActionDeps, tag: RatingTag): void {
  const state = store.getState();
  // A client's pick shown from its web copy is not one of the photographer's photos.
  if (state.currentAsset?.remotePreviewUrl) return;
  if (state.currentAsset) state.applyRating(state.currentAsset.id, tag);
  if (tag === 'none') return;
  const preferences = client.getQueryData<AppPreferences>(PREFERENCES_KEY);
  if (preferences?.auto_advance_after_rating ?? true) store.getState().goToNext();
}

/** The culling actions for `deps`. */
export function cullingActions(deps: CullingActionDeps): Action[] {
  const culling = () => deps.store.getState();
  const jump = (to: (index: number, count: number) => number) => () => {
    const { currentAssetIndex, assetIds, goToIndex } = culling();
    goToIndex(to(currentAssetIndex, assetIds.length));
  };
  return [
    { id: CULLING_ACTION.next, run: () => culling().goToNext() },
    { id: CULLING_ACTION.prev, run: () => culling().goToPrev() },
    { id: CULLING_ACTION.first, run: jump((_, count) => steppedIndex(0, count, 0)) },
    { id: CULLING_ACTION.last, run: jump((_, count) => steppedIndex(count - 1, count, 0)) },
    { id: CULLING_ACTION.pageNext, run: jump((index, count) => steppedIndex(index, count, PAGE_STEP)) },
    { id: CULLING_ACTION.pagePrev, run: jump((index, count) => steppedIndex(index, count, -PAGE_STEP)) },
    {
      id: CULLING_ACTION.folderNext,
      run: () => {
        deps.flushRatings();
        culling().goToNextFolder();
      },
    },
    {
      id: CULLING_ACTION.folderPrev,
      run: () => {
        deps.flushRatings();
        culling().goToPrevFolder();
      },
    },
    ...Object.entries(RATING_COMMANDS).map(([id, tag]) => ({ id, run: () => ratePhoto(deps, tag) })),
    { id: CULLING_ACTION.undo, run: () => void culling().undoRating() },
    {
      id: CULLING_ACTION.rescan,
      run: () => {
        const { activeFolderId } = culling();
        if (activeFolderId === null) return;
        deps.flushRatings();
        deps.rescanFolder(activeFolderId);
      },
    },
    {
      id: CULLING_ACTION.writeSidecars,
      // The ratings still queued here are committed first, so the sidecars
      // carry them too.
      run: async () => {
        const { activeFolderId } = culling();
        if (activeFolderId === null) return;
        await deps.flushRatings();
        await deps.writeFolderSidecars(activeFolderId);
      },
    },
    { id: CULLING_ACTION.lockZoom, run: () => useUiStore.getState().toggleDetailZoomLock() },
    { id: CULLING_ACTION.exitDetail, run: () => useUiStore.getState().closeDetailView() },
  ];
}

/** Registers the culling actions; returns the function that removes them. */
export function registerCullingActions(deps: CullingActionDeps): () => void {
  const removers = cullingActions(deps).map(registerAction);
  return () => removers.forEach((remove) => remove());
}
