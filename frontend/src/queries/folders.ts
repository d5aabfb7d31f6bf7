// The folder the page shows once it arrives in the library.
import type { QueryClient } from '@tanstack/react-query';
import type { LibraryFolder } from '../records/library';
import { useCullingStore } from '../stores/culling';
import { FOLDERS_KEY } from './culling';

/**
 * The folder heads the folder list and becomes the active folder shown with
 * every photo; the folder list is reloaded. Starts no scan.
 */
export function showImportedFolder(folder: LibraryFolder, client: QueryClient): void {
  // The folder heads the known list (newest first) before it becomes
  // active: the workspace restore makes the first listed folder active
  // whenever the active one is missing from the list, and the reloaded list
  // arrives only later.
  const culling = useCullingStore.getState();
  const known = client.getQueryData<LibraryFolder[]>(FOLDERS_KEY) ?? culling.folders;
  const listed = [folder, ...known.filter((other) => other.id !== folder.id)];
  client.setQueryData(FOLDERS_KEY, listed);
  culling.setFolders(listed);
  culling.setActiveFolderId(folder.id);
  culling.setActiveFilter('all');
  void client.invalidateQueries({ queryKey: ['folders'] });
}
