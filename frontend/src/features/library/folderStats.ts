// What the library dock derives from the folder list and the loaded photos:
// which folders are culled, the overall progress and each row's count text.
import type { LibraryFolder, PhotoAsset } from '../../records/library';
import type { CullingFilter } from '../../stores/culling';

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
 * The count text of a folder row: "..." while it is scanning, "—" without
 * photos, for the active folder with its whole list loaded (filter "all") the
 * loaded photos rated so far over the total, otherwise the stored rated count
 * over the total. A filtered list holds only part of the folder, so it never
 * changes the figure.
 */
export function folderCountText(
  folder: LibraryFolder,
  loaded: readonly PhotoAsset[] | null,
  filter: CullingFilter = 'all',
): string {
  if (folder.scanStatus === 'scanning') return '...';
  if (folder.totalCount <= 0) return '—';
  const rated =
    loaded && filter === 'all' ? loaded.filter((asset) => asset.ratingTag !== 'none').length : folder.processedCount;
  return `${rated}/${folder.totalCount}`;
}
