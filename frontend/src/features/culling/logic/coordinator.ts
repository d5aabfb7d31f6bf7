// The culling coordinator: keeps the culling store's folder list and photo
// list in step with the read cache, keeps the photo on screen current, aims
// the back end's preview work at it and polls for finished previews.
import { QueryObserver, type QueryClient } from '@tanstack/react-query';
import { clampIndex } from '../../../lib/clampIndex';
import type { LibraryFolder, PhotoAsset } from '../../../records/library';
import { foldersQuery } from '../../../queries/culling';
import type { CullingState, CullingStore, RatingRefinement } from '../../../stores/culling';
import { assetAt, followedIndex, keptIndex, shownDifferently } from './currentAsset';
import { folderSource, sourceFor, type ListSource, type ListSourceOf, type ListTraits } from '../../../queries/listSources';
import type { Invoke } from '../../../bridge';
import { folderSortOrder } from '../../order/folderOrder';

export interface CoordinatorDeps {
  store: CullingStore;
  client: QueryClient;
  invoke: Invoke;
  /** The sources asked, in order, for the list of the folder and filters shown; the folder query serves the rest. */
  sources?: readonly ListSourceOf[];
}

// Beside the core's own flush thread: results buffered in the core reach the page at least once a second.
/** Milliseconds between two `flush_preview_results` while a folder is open. */
export const PREVIEW_POLL_MS = 1000;

const ignore = () => {};

/** Starts the coordinator; returns the function that stops it. */
export function startCullingCoordinator({ store, client, invoke, sources = [] }: CoordinatorDeps): () => void {
  const culling = () => store.getState();
  let lastPrioritized: string | null = null;
  let poll: ReturnType<typeof setInterval> | null = null;

  function restartPoll(folderId: string | null) {
    if (poll !== null) clearInterval(poll);
    poll = null;
    if (folderId === null) return;
    poll = setInterval(() => {
      invoke('flush_preview_results').catch(ignore);
    }, PREVIEW_POLL_MS);
  }

  let loading = false;
  // The folder and filters of the list last applied: a list of the same
  // folder under other filters keeps the photo on screen; the same list read
  // again (or patched after a rating) follows it (see followedIndex).
  let applied: { folderId: string | null; filter: string; refinement: RatingRefinement } | null = null;
  function applyList(list: PhotoAsset[], { partial = false, samePositions = false }: ListTraits) {
    const state = culling();
    const sameFolder = applied?.folderId === state.activeFolderId;
    const refiltered = applied?.filter !== state.activeFilter || applied?.refinement !== state.refinement;
    const kept = sameFolder && refiltered ? state.currentAsset : null;
    // A first window that does not reach the photo to keep waits for the
    // whole list: by file name, when it ends before the photo; by capture
    // time, whenever it does not hold it.
    if (kept && partial && !list.some((asset) => asset.id === kept.id)) {
      const byName = folderSortOrder(state.folders, state.activeFolderId) === 'file_name';
      if (!byName || (list.at(-1)?.fileName ?? '') < kept.fileName) return;
    }
    const ids = list.map((asset) => asset.id);
    const returnTo = state.returnTo !== null ? ids.indexOf(state.returnTo) : -1;
    const followed =
      !sameFolder || kept
        ? undefined
        : samePositions
          ? clampIndex(state.currentAssetIndex, ids.length)
          : followedIndex(state.assetIds, state.currentAssetIndex, ids, partial);
    if (followed === null && returnTo < 0) return;
    applied = { folderId: state.activeFolderId, filter: state.activeFilter, refinement: state.refinement };
    loading = true;
    try {
      state.setAssetMap(list);
      state.setAssetIds(ids, partial);
      const after = culling();
      let index = kept ? keptIndex(list, kept) : (followed ?? clampIndex(after.currentAssetIndex, list.length));
      // The photo undo or redo changed comes back into the list: show it (and forget the wish).
      if (returnTo >= 0) {
        index = returnTo;
        after.goToIndex(returnTo);
      }
      if (index !== after.currentAssetIndex) after.setCurrentAssetIndex(index);
      after.setCurrentAsset(assetAt(after.assetIds, index, after.assetMap, list));
    } finally {
      loading = false;
    }
    followPosition(culling());
  }

  function followPosition(state: CullingState) {
    const next = assetAt(state.assetIds, state.currentAssetIndex, state.assetMap);
    if (shownDifferently(state.currentAsset, next)) state.setCurrentAsset(next);
    // A client's web copy has no preview work in the core.
    if (!next || next.remotePreviewUrl) return;
    if (next.id === lastPrioritized) return;
    lastPrioritized = next.id;
    invoke('prioritize_preview', { assetId: next.id, priority: 1 }).catch(ignore);
  }

  const folders = new QueryObserver<LibraryFolder[]>(client, foldersQuery(invoke));
  const stopFolders = folders.subscribe((result) => {
    if (result.data && result.data !== culling().folders) culling().setFolders(result.data);
  });

  // The source of the list shown; another folder or filter may need another one.
  let source: { key: string; stop: () => void } | null = null;
  function followSource() {
    const state = culling();
    const next: ListSource = sourceFor(state, sources, () =>
      folderSource(client, invoke, state.activeFolderId, state.activeFilter, state.refinement),
    );
    if (next.key === source?.key) return;
    source?.stop();
    const mine = { key: next.key, stop: () => {} };
    source = mine;
    const stop = next.start((list, traits) => {
      if (source === mine) applyList(list, traits);
    });
    // A source started while this one started (its first list changed the filter) is the one in force.
    if (source === mine) mine.stop = stop;
    else stop();
  }

  const start = culling();
  followSource();
  restartPoll(start.activeFolderId);

  const stopStore = store.subscribe((state, before) => {
    const refiltered = state.activeFilter !== before.activeFilter || state.refinement !== before.refinement;
    if (state.activeFolderId !== before.activeFolderId || refiltered) followSource();
    if (state.activeFolderId !== before.activeFolderId) restartPoll(state.activeFolderId);
    if (
      !loading &&
      (state.currentAssetIndex !== before.currentAssetIndex || state.assetIds !== before.assetIds || refiltered)
    )
      followPosition(culling());
  });

  return () => {
    stopStore();
    stopFolders();
    source?.stop();
    source = null;
    restartPoll(null);
  };
}
