// Folders handed to the app on its command line (`loupewise FOLDER…`), or
// by a later launch while it runs, join the library the way dropped folders
// do: each is imported, scanned and opened, so the last one ends up active.
import { useQueryClient, type QueryClient } from '@tanstack/react-query';
import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { services as currentServices, type ShellServices } from '../../bridge';
import { useUiStore } from '../../stores/ui';
import { importDroppedFolders, type ImportFailureTitles } from './useFolderDrop';

/**
 * Takes the folders waiting in the shell and imports them one after the
 * other in the quick-select workflow. A failure to take them is only logged.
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
  await importDroppedFolders(paths, client, titles);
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
