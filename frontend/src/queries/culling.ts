// The cached reads of the culling workflow: folders, a folder's photo list
// and rating counts, and a photo's EXIF record.
import { replaceEqualDeep, type QueryObserverOptions } from '@tanstack/react-query';
import { invoke, type Invoke } from '../bridge';
import type { ExifMetadata, LibraryFolder, PhotoAsset, RatingCounts } from '../records/library';
import { NO_COUNTS } from '../records/library';
import { NO_REFINEMENT, type CullingFilter, type RatingRefinement } from '../stores/culling';
import { refinementArgs } from '../lib/ratingFilter';

/** Most photos one list load reads. */
export const LIST_LIMIT = 10_000;

/**
 * Photos a list read for the first time takes on their own before the whole
 * list: a large folder's first photo shows while the rest is on its way.
 */
export const FIRST_WINDOW = 200;

const firstWindows = new WeakSet<PhotoAsset[]>();

/** Whether `list` is the first window of a list whose whole is still being read. */
export const isFirstWindow = (list: PhotoAsset[]): boolean => firstWindows.has(list);

export const FOLDERS_KEY = ['folders', 'list'] as const;
export const assetsListKey = (folderId: string | null, filter: CullingFilter, refinement: RatingRefinement = NO_REFINEMENT) =>
  ['assets', 'list', folderId, filter, refinement] as const;
/** The counts of a folder under a stars and label filter; ['assets', 'counts', folder id] names them all. */
export const countsKey = (folderId: string | null, refinement: RatingRefinement = NO_REFINEMENT) =>
  ['assets', 'counts', folderId, refinement] as const;
export const exifKey = (assetId: string | null) => ['assets', 'detail', assetId, 'exif'] as const;

/** The folder list, most recently added first. */
export function foldersQuery(run: Invoke = invoke) {
  return {
    queryKey: FOLDERS_KEY,
    queryFn: () => run('list_folders'),
    staleTime: 300_000,
  } satisfies QueryObserverOptions<LibraryFolder[]>;
}

/**
 * The first photos of a folder under a rating filter and a stars and label filter; off without a folder
 * and for client picks. A list not yet in the cache, or shorter than the
 * first window (read while a scan stored its rows), shows its first window
 * (marked, see isFirstWindow) while the whole list is read; a longer list
 * read again replaces the one shown in one step, so the position is kept.
 */
export function assetsListQuery(
  folderId: string | null,
  filter: CullingFilter,
  refinement: RatingRefinement = NO_REFINEMENT,
  run: Invoke = invoke,
) {
  return {
    queryKey: assetsListKey(folderId, filter, refinement),
    queryFn: async ({ client, queryKey, signal }) => {
      if (folderId === null) return [];
      const narrowed = refinementArgs(refinement);
      const read = (limit: number) => run('get_assets_window', { folderId, filter, offset: 0, limit, ...narrowed });
      const shown = client.getQueryData<PhotoAsset[]>(queryKey);
      if (shown && shown.length > FIRST_WINDOW) return read(LIST_LIMIT);
      const head = await read(FIRST_WINDOW);
      if (head.length < FIRST_WINDOW || signal.aborted) return head;
      firstWindows.add(head);
      client.setQueryData(queryKey, head);
      return read(LIST_LIMIT);
    },
    // A first window is kept as given, so it stays marked; any other list
    // keeps the parts equal to the one before.
    structuralSharing: (before: unknown, list: unknown) =>
      isFirstWindow(list as PhotoAsset[]) ? list : replaceEqualDeep(before, list),
    enabled: folderId !== null && filter !== 'client-selected',
    staleTime: 120_000,
  } satisfies QueryObserverOptions<PhotoAsset[]>;
}

/** The rating counts of a folder's photos that pass the stars and label filter; all 0 without a folder. */
export function countsQuery(folderId: string | null, refinement: RatingRefinement = NO_REFINEMENT, run: Invoke = invoke) {
  return {
    queryKey: countsKey(folderId, refinement),
    queryFn: () =>
      folderId === null
        ? Promise.resolve(NO_COUNTS)
        : run('get_rating_counts', { folderId, ...refinementArgs(refinement) }),
    enabled: folderId !== null,
    staleTime: 60_000,
  } satisfies QueryObserverOptions<RatingCounts>;
}

/** The EXIF record of a photo; null when it has none or it cannot be read. */
export function exifQuery(assetId: string | null, run: Invoke = invoke) {
  return {
    queryKey: exifKey(assetId),
    queryFn: () => (assetId === null ? Promise.resolve(null) : run('get_exif_metadata', { assetId }).catch(() => null)),
    enabled: assetId !== null,
    staleTime: 300_000,
  } satisfies QueryObserverOptions<ExifMetadata | null>;
}
