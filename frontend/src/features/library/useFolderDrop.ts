// Folders dropped onto the dock join the library like a picked folder;
// dropped files are ignored.
import { useQueryClient, type QueryClient } from '@tanstack/react-query';
import { useEffect, useRef, type RefObject } from 'react';
import { useTranslation } from 'react-i18next';
import { invoke, services } from '../../bridge';
import { toast } from '../../components/toast';
import type { LibraryFolder } from '../../records/library';
import { errorText } from '../../lib/errors';
import { dragIsOver } from './useDragHighlight';
import { openImportedFolder } from './useImportFolder';

/** The back end's answer for a dropped path that is no folder. */
const NOT_A_DIRECTORY = 'Not a directory: ';

/** The titles of the error toasts of an import: the import's own, and its scan's. */
export interface ImportFailureTitles {
  importFailed: string;
  scanFailed: string;
}

/**
 * Imports each of `paths` that the back end accepts as a directory, one
 * after the other, and opens it as the Import Folder button does. Paths
 * that are no directory are skipped silently; any other failure shows
 * "Failed to import folder" (`titles.importFailed`) with its text. Answers
 * the folders imported, in order.
 */
export async function importDroppedFolders(
  paths: string[],
  client: QueryClient,
  titles: ImportFailureTitles,
): Promise<LibraryFolder[]> {
  const imported: LibraryFolder[] = [];
  for (const path of paths) {
    let folder: LibraryFolder;
    try {
      folder = await invoke('import_library_folder', { path });
    } catch (error) {
      const text = errorText(error);
      if (!text.startsWith(NOT_A_DIRECTORY)) toast.error(titles.importFailed, { description: text });
      continue;
    }
    openImportedFolder(folder, client, titles.scanFailed);
    imported.push(folder);
  }
  return imported;
}

/** Imports the folders of every drop whose position lies over `target`. */
export function useFolderDrop(target: RefObject<HTMLElement | null>): void {
  const { t } = useTranslation();
  const client = useQueryClient();
  const titles = useRef<ImportFailureTitles>({ importFailed: '', scanFailed: '' });
  titles.current = { importFailed: t('toast.error.importFolder'), scanFailed: t('toast.error.scanFailed') };
  useEffect(
    () =>
      services().dragDrop.listen((event) => {
        if (event.type === 'drop' && dragIsOver(target.current, event.position))
          void importDroppedFolders(event.paths, client, titles.current);
      }),
    [target, client],
  );
}
