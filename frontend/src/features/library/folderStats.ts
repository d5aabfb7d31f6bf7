// What the library dock derives from the folder list and the open folder's
// rating counts: which folders are culled, the overall progress, each row's
// count text and how many photos it has left unrated.
import type { LibraryFolder, RatingCounts } from '../../records/library';

/** A folder is culled when it has photos and all of them are rated. */
export function isCulled(folder: LibraryFolder): boolean {
  return folder.totalCount > 0 && folder.processedCount >= folder.totalCount;
}

/** Culled folders over all folders; null without folders (shown as "—"). */
export function globalProgress(folders: readonly LibraryFolder[]): { done: number; total: number } | null {
  if (folders.length === 0) return null;
  return { done: folders.filter(isCulled).length, total: folders.length };
}

/**
 * How many photos of `folder` are rated: for the active folder its live
 * rating counts (which follow each key press), once loaded; otherwise the
 * stored rated count.
 */
function ratedOf(folder: LibraryFolder, counts: RatingCounts | null): { rated: number; total: number } {
  if (counts && counts.all > 0) return { rated: counts.all - counts.none, total: counts.all };
  return { rated: folder.processedCount, total: folder.totalCount };
}

/** The count text of a folder row: "..." while it is scanning, "—" without photos, else rated over total. */
export function folderCountText(folder: LibraryFolder, counts: RatingCounts | null = null): string {
  if (folder.scanStatus === 'scanning') return '...';
  if (folder.totalCount <= 0 && !(counts && counts.all > 0)) return '—';
  const { rated, total } = ratedOf(folder, counts);
  return `${rated}/${total}`;
}

/** Photos and RAW+JPEG pairs among them, from a folder's rating counts; null before they are known. */
export function photoCount(counts: RatingCounts | null): { count: number; pairs: number } | null {
  if (!counts || counts.all <= 0 || counts.pairs === undefined) return null;
  return { count: counts.all, pairs: counts.pairs };
}

/** How many photos of `folder` are left unrated (0 while it is scanning). */
export function unratedLeft(folder: LibraryFolder, counts: RatingCounts | null = null): number {
  if (folder.scanStatus === 'scanning') return 0;
  const { rated, total } = ratedOf(folder, counts);
  return Math.max(0, total - rated);
}
