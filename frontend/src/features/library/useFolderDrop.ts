// Folders dropped onto the dock join the library like a picked folder;
// dropped files are ignored.
import { useQueryClient, type QueryClient } from '@tanstack/react-query';
import { useEffect, useRef, type RefObject } from 'react';
import { useTranslation } from 'react-i18next';
import { invoke, services } from '../../bridge';
import { toast } from '../../components/toast';
import type { LibraryFolder } from '../../records/library';
import { errorText } from '../shell/updates';
import { dragIsOver } from './useDragHighlight';
import { openImportedFolder } from './useImportFolder';

/** The back end's answer for a dropped path that is no folder. */
const NOT_A_DIRECTORY = 'Not a directory: ';

/**
 * Imports each of `paths` that the back end accepts as a directory, one
 * after the other, and opens it as the Import Folder button does. Paths
 * that are no directory are skipped silently; any other failure shows
 * "Failed to import folder" (`failedTitle`) with its text.
 */
export async function importDroppedFolders(paths: string[], client: QueryClient, failedTitle: string): Promise<void> {
  for (const path of paths) {
    let folder: LibraryFolder;
    try {
      folder = await invoke<LibraryFolder>('import_library_folder', { path });
    } catch (error) {
      const text = errorText(error);
      if (!text.startsWith(NOT_A_DIRECTORY)) toast.error(failedTitle, { description: text });
      continue;
    }
    openImportedFolder(folder, client);
  }
}

/** Imports the folders of every drop whose position lies over `target`. */
export function useFolderDrop(target: RefObject<HTMLElement | null>): void {
  const { t } = useTranslation();
  const client = useQueryClient();
  const failedTitle = useRef('');
  failedTitle.current = t('toast.error.importFolder');
  useEffect(
    () =>
      services().dragDrop.listen((event) => {
        if (event.type === 'drop' && dragIsOver(target.current, event.position))
          void importDroppedFolders(event.paths, client, failedTitle.current);
      }),
    [target, client],
  );
}
