// A folder's photo order: by file name (the default), by capture time or
// by sharpness (sharpest first), kept per folder in the catalogue. Changing it reads the folder's lists
// again; the coordinator follows the photo on screen into the new list by
// its id, so it stays current.
import type { QueryClient } from '@tanstack/react-query';
import type { Invoke } from '../../bridge';
import { FOLDERS_KEY } from '../../queries/culling';
import type { FolderSortOrder, LibraryFolder } from '../../records/library';

/** The sort order of the folder `folderId` among `folders`; file name when unknown. */
export function folderSortOrder(folders: readonly LibraryFolder[], folderId: string | null): FolderSortOrder {
  return folders.find((folder) => folder.id === folderId)?.sortOrder ?? 'file_name';
}

/** The cache key prefix of every photo list of a folder, whatever its filter. */
export const folderListsKey = (folderId: string) => ['assets', 'list', folderId] as const;

/**
 * Stores `order` for the folder, puts it into the cached folder list and
 * reads the folder's photo lists again. Rejects with the back end's error,
 * leaving the cache as it was.
 */
export async function setFolderSortOrder(
  folderId: string,
  order: FolderSortOrder,
  deps: { invoke: Invoke; client: QueryClient },
): Promise<void> {
  await deps.invoke('set_folder_sort_order', { folderId, sortOrder: order });
  deps.client.setQueryData<LibraryFolder[]>(FOLDERS_KEY, (folders) =>
    folders?.map((folder) => (folder.id === folderId ? { ...folder, sortOrder: order } : folder)),
  );
  await deps.client.invalidateQueries({ queryKey: folderListsKey(folderId) });
}
