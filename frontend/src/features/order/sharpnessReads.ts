// The lists and counts that hang on sharpness (a folder sorted by sharpness,
// the "possibly blurry" filter) are not read again under the user's feet
// when the core has analysed more photos: they are marked out of date, and
// read again when next shown (another sort or filter, the folder opened
// again), so the photo on screen never moves while the user steps.
import type { Query, QueryClient } from '@tanstack/react-query';
import type { Listen } from '../../bridge';
import { FOLDERS_KEY } from '../../queries/culling';
import type { LibraryFolder } from '../../records/library';
import type { RatingRefinement } from '../../stores/culling';
import { folderSortOrder } from './folderOrder';

/** Whether the cached list or counts `query` change with the photos' sharpness. */
export function hangsOnSharpness(query: Query, folders: readonly LibraryFolder[]): boolean {
  const [root, kind, folderId] = query.queryKey;
  if (root !== 'assets' || (kind !== 'list' && kind !== 'counts') || typeof folderId !== 'string') return false;
  const refinement = query.queryKey[kind === 'list' ? 4 : 3] as RatingRefinement | undefined;
  if (refinement?.blurry) return true;
  return kind === 'list' && folderSortOrder(folders, folderId) === 'sharpness';
}

/** Marks the reads that hang on sharpness out of date, reading none of them now. */
export function markSharpnessReadsStale(client: QueryClient): Promise<void> {
  const folders = client.getQueryData<LibraryFolder[]>(FOLDERS_KEY) ?? [];
  return client.invalidateQueries({ predicate: (query) => hangsOnSharpness(query, folders), refetchType: 'none' });
}

/** Marks them at every `analysis://ready`; returns the function that stops. */
export function watchSharpnessReads(client: QueryClient, listen: Listen): () => void {
  return listen('analysis://ready', () => void markSharpnessReadsStale(client));
}
