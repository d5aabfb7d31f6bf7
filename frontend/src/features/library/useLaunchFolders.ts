// Folders and photos handed to the app on its command line (`loupewise
// FOLDER…`, `loupewise IMG_1.CR2…`), or by a later launch while it runs,
// join the library the way dropped folders do: each folder (a photo's own
// folder) is imported, scanned and opened. The folder of the first photo
// given ends up active, showing that photo, and the others follow it in the
// order given (see openedPhotos); without photos, the last folder.
import { useQueryClient, type QueryClient } from '@tanstack/react-query';
import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { services as currentServices, type ShellServices } from '../../bridge';
import { useUiStore } from '../../stores/ui';
import { appOpenedPhotos, openPhotos } from './openedPhotos';
import { importDroppedFolders, type ImportFailureTitles } from './useFolderDrop';

/** The folder of the file at `path`. */
const folderOf = (path: string) => path.slice(0, Math.max(path.lastIndexOf('/'), 1));
const sameFolder = (a: string, b: string) => a.replace(/\/+$/, '') === b.replace(/\/+$/, '');

/**
 * The folders to import for `paths`, in order and each once, and the photos
 * among them (the paths that are files), in order and each once.
 */
async function foldersToOpen(services: ShellServices, paths: string[]): Promise<{ folders: string[]; photos: string[] }> {
  const folders: string[] = [];
  const photos: string[] = [];
  for (const path of paths) {
    const status = await services.fs.stat(path).catch(() => null);
    const folder = status?.isFile ? folderOf(path) : path;
    if (status?.isFile && !photos.includes(path)) photos.push(path);
    if (!folders.includes(folder)) folders.push(folder);
  }
  return { folders, photos };
}

/**
 * Takes the folders and photos waiting in the shell and imports their
 * folders one after the other in the quick-select workflow; then shows the
 * first photo given, the others to follow. A failure to take them is only logged.
 */
export async function openLaunchFolders(
  services: ShellServices,
  client: QueryClient,
  titles: ImportFailureTitles,
): Promise<void> {
  let paths: string[];
  try {
    paths = await services.launch.takeFolders();
  } catch (error) {
    console.error('Cannot take the folders the app was asked to open:', error);
    return;
  }
  if (paths.length === 0) return;
  useUiStore.getState().setActiveWorkflow('quick-select');
  const { folders, photos } = await foldersToOpen(services, paths);
  const imported = await importDroppedFolders(folders, client, titles);
  const opened = photos.flatMap((path) => {
    const folder = imported.find((candidate) => sameFolder(candidate.rootPath, folderOf(path)));
    return folder ? [{ path, folderId: folder.id }] : [];
  });
  openPhotos(appOpenedPhotos(services), opened);
}

/**
 * Opens the folders the app was started with, then those of every later
 * launch, one batch after the other.
 */
export function useLaunchFolders(services: () => ShellServices = currentServices): void {
  const { t } = useTranslation();
  const client = useQueryClient();
  const titles = useRef<ImportFailureTitles>({ importFailed: '', scanFailed: '' });
  titles.current = { importFailed: t('toast.error.importFolder'), scanFailed: t('toast.error.scanFailed') };
  useEffect(() => {
    let queue = Promise.resolve();
    const openWaiting = () => {
      queue = queue.then(() => openLaunchFolders(services(), client, titles.current));
    };
    const stop = services().launch.onFolders(openWaiting);
    openWaiting();
    return stop;
  }, [services, client]);
}
