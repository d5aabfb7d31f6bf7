// The lists and counts that hang on sharpness (a folder sorted by sharpness,
// the "possibly blurry" filter) are not read again under the user's feet
// when the core has analysed more photos: they are marked out of date, and
// read again when next shown (another sort or filter, the folder opened
// again), so the photo on screen never moves while the user steps. A new
// "possibly blurry" threshold is a new filter: the blurry reads are read
// again at once.
import { hashKey, type Query, type QueryClient } from '@tanstack/react-query';
import type { Listen } from '../../bridge';
import { FOLDERS_KEY } from '../../queries/culling';
import { PREFERENCES_KEY, type AppPreferences } from '../../queries/preferences';
import type { LibraryFolder } from '../../records/library';
import type { RatingRefinement } from '../../stores/culling';
import { folderSortOrder } from './folderOrder';

/** The folder and filter of a cached photo list or counts; null for any other read. */
function folderRead(query: Query): { kind: 'list' | 'counts'; folderId: string; blurry: boolean } | null {
  const [root, kind, folderId] = query.queryKey;
  if (root !== 'assets' || (kind !== 'list' && kind !== 'counts') || typeof folderId !== 'string') return null;
  const refinement = query.queryKey[kind === 'list' ? 4 : 3] as RatingRefinement | undefined;
  return { kind, folderId, blurry: refinement?.blurry === true };
}

/** Whether the cached list or counts `query` change with the photos' sharpness. */
export function hangsOnSharpness(query: Query, folders: readonly LibraryFolder[]): boolean {
  const read = folderRead(query);
  if (!read) return false;
  return read.blurry || (read.kind === 'list' && folderSortOrder(folders, read.folderId) === 'sharpness');
}

/** Marks the reads that hang on sharpness out of date, reading none of them now. */
export function markSharpnessReadsStale(client: QueryClient): Promise<void> {
  const folders = client.getQueryData<LibraryFolder[]>(FOLDERS_KEY) ?? [];
  return client.invalidateQueries({ predicate: (query) => hangsOnSharpness(query, folders), refetchType: 'none' });
}

/**
 * Marks them at every `analysis://ready`, and reads the blurry ones again
 * when the cached preferences change the threshold; returns the function
 * that stops.
 */
export function watchSharpnessReads(client: QueryClient, listen: Listen): () => void {
  const threshold = () => client.getQueryData<AppPreferences>(PREFERENCES_KEY)?.blurry_below;
  let known = threshold();
  const stopCache = client.getQueryCache().subscribe((event) => {
    if (event.type !== 'updated' || event.query.queryHash !== hashKey(PREFERENCES_KEY)) return;
    const before = known;
    known = threshold();
    // The first preferences read sets the threshold the lists were read under.
    if (before !== undefined && known !== before)
      void client.invalidateQueries({ predicate: (query) => folderRead(query)?.blurry === true });
  });
  const stopEvent = listen('analysis://ready', () => void markSharpnessReadsStale(client));
  return () => {
    stopCache();
    stopEvent();
  };
}
