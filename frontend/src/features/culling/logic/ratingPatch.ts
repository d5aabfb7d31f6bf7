// After every rating write the core announces the ratings it now holds
// ("ratings://changed") with each touched folder's rated count and tally.
// The page takes what it shows from that alone, reading nothing again: the
// loaded photos, the lists read so far (a photo whose rating takes it out
// of a list leaves it, as a read of the list would show), every count under
// every filter, and the folder list's rated counts. Only the counts under a
// blurry filter are read again: a tally does not tell sharpness.
import type { QueryClient } from '@tanstack/react-query';
import type { Events } from '../../../bridge';
import { assetsListKey, FOLDERS_KEY, isFirstWindow } from '../../../queries/culling';
import type { LibraryFolder, PhotoAsset, RatingCounts } from '../../../records/library';
import type { CullingFilter, CullingStore, RatingParts, RatingRefinement, StoredRating } from '../../../stores/culling';
import { cachedCounts, movedCounts } from './liveCounts';
import { countsFromTally, countsOfTally, inFilter, passesRefinement, sameRefinement } from '../../../lib/ratingFilter';

type RatingsChanged = Events['ratings://changed'];

/** The folders with the rated counts of `changed` taken in; the same list when none differs. */
export function foldersWithRatedCounts(folders: LibraryFolder[], changed: RatingsChanged['folders']): LibraryFolder[] {
  const rated = new Map(changed.map((folder) => [folder.folder_id, folder.processed_count]));
  let differs = false;
  const next = folders.map((folder) => {
    const count = rated.get(folder.id);
    if (count === undefined || count === folder.processedCount) return folder;
    differs = true;
    return { ...folder, processedCount: count };
  });
  return differs ? next : folders;
}

/**
 * `list` (a list of `filter` and `refinement`) with the stored ratings of
 * `stored` taken in and the photos they take out of it left out; each
 * photo as `loaded` holds it when it does (with its preview files merged).
 */
export function patchedList(
  list: readonly PhotoAsset[],
  filter: CullingFilter,
  refinement: RatingRefinement,
  stored: ReadonlyMap<string, RatingParts>,
  loaded: ReadonlyMap<string, PhotoAsset> = new Map(),
): PhotoAsset[] {
  return list.flatMap((row) => {
    const parts = stored.get(row.id);
    const photo = loaded.get(row.id) ?? row;
    if (!parts) return [photo];
    return inFilter(filter, refinement, parts) ? [{ ...photo, ...parts }] : [];
  });
}

/**
 * The counts of a folder under `refinement` from its tally, with the flags
 * still queued for its loaded photos moved in (so a key pressed after the
 * write went out still counts).
 */
function countsWithQueued(
  tally: RatingsChanged['folders'][number]['tally'],
  refinement: RatingRefinement,
  folderId: string,
  store: CullingStore,
): RatingCounts {
  let counts = countsOfTally(tally, refinement);
  const { ratingQueue, assetMap } = store.getState();
  for (const [assetId, pending] of ratingQueue) {
    const photo = assetMap.get(assetId);
    if (!photo || photo.folderId !== folderId || pending.ratingTag === undefined) continue;
    if (passesRefinement(refinement, photo.stars ?? 0, photo.colorLabel ?? 'none'))
      counts = movedCounts(counts, photo.ratingTag, pending.ratingTag);
  }
  return counts;
}

/** Takes one "ratings://changed" into the store and the read cache. */
export function patchFromRatingChange(store: CullingStore, client: QueryClient, changed: RatingsChanged): void {
  const stored = new Map<string, RatingParts>(
    changed.assets.map((asset) => [
      asset.asset_id,
      { ratingTag: asset.rating_tag, stars: asset.stars, colorLabel: asset.color_label },
    ]),
  );
  store.getState().applyStoredRatings([...stored] as StoredRating[]);

  const state = store.getState();
  const touched = new Set(changed.assets.map((asset) => asset.folder_id));
  for (const folderId of touched) {
    for (const [key, list] of client.getQueriesData<PhotoAsset[]>({ queryKey: ['assets', 'list', folderId] })) {
      if (!list || isFirstWindow(list)) continue;
      const filter = key[3] as CullingFilter;
      const refinement = key[4] as RatingRefinement;
      const active =
        folderId === state.activeFolderId && filter === state.activeFilter && sameRefinement(refinement, state.refinement);
      client.setQueryData(key, patchedList(list, filter, refinement, stored, active ? state.assetMap : undefined));
      // A photo a rating brings into a list is placed by the core's order:
      // lists not shown are read when shown again; the one shown only
      // when undo or redo waits to show such a photo.
      if (!active) void client.invalidateQueries({ queryKey: key, exact: true, refetchType: 'none' });
    }
  }
  const { returnTo, activeFolderId, activeFilter, refinement } = state;
  const back = returnTo !== null ? stored.get(returnTo) : undefined;
  if (back && !state.assetIds.includes(returnTo!) && inFilter(activeFilter, refinement, back))
    void client.invalidateQueries({ queryKey: assetsListKey(activeFolderId, activeFilter, refinement), exact: true });

  for (const folder of changed.folders)
    for (const [refinement] of cachedCounts(client, folder.folder_id)) {
      const key = ['assets', 'counts', folder.folder_id, refinement];
      if (!countsFromTally(refinement)) void client.invalidateQueries({ queryKey: key, exact: true });
      else client.setQueryData(key, countsWithQueued(folder.tally, refinement, folder.folder_id, store));
    }
  client.setQueryData<LibraryFolder[]>(
    FOLDERS_KEY,
    (folders) => folders && foldersWithRatedCounts(folders, changed.folders),
  );
}
