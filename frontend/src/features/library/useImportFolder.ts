// "Import Folder": the back end's folder picker, then the scan of the new
// folder, which becomes the active one.
import { useQueryClient, type QueryClient } from '@tanstack/react-query';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { invoke } from '../../bridge';
import { toast } from '../../components/toast';
import { errorText } from '../../lib/errors';
import { showImportedFolder } from '../../queries/folders';
import type { LibraryFolder } from '../../records/library';
import { useCullingStore } from '../../stores/culling';
import { useTaskStore } from '../../stores/tasks';

/** Clicks this soon after an import ended are ignored. */
export const IMPORT_GUARD_MS = 400;
/** Wait before a failed picker is shown once more. */
export const PICKER_RETRY_MS = 1000;

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

async function pickFolder(): Promise<LibraryFolder | null> {
  try {
    return await invoke('select_library_folder');
  } catch (error) {
    console.error('The folder picker failed; trying once more:', error);
    await wait(PICKER_RETRY_MS);
    return invoke('select_library_folder');
  }
}

/**
 * What a failed scan leaves: its task (when the scan had started) failed
 * with the error text, no scan shown as running, the folder list reloaded
 * (the folder's status may have changed) and the error toast `title` with
 * the text.
 */
export function showScanFailure(folderId: string, error: unknown, client: QueryClient, title: string): void {
  const text = errorText(error);
  console.error('The folder scan failed:', text);
  useTaskStore.getState().updateTask(folderId, { status: 'failed', error: text });
  const culling = useCullingStore.getState();
  culling.setIsScanning(false);
  culling.setScanProgress(null);
  void client.invalidateQueries({ queryKey: ['folders'] });
  toast.error(title, { description: text });
}

/**
 * Starts a scan of the folder without waiting for it: progress comes as
 * scan events, a failure is shown by `showScanFailure` with the title
 * `scanFailedTitle`. A scan of a folder already scanned brings it up to
 * date: new files are added, files that are gone marked missing and files
 * that cannot be read marked unreadable, every rating and preview kept.
 */
export function scanFolder(folderId: string, client: QueryClient, scanFailedTitle: string): void {
  invoke('start_folder_scan', { folderId }).catch((error) => showScanFailure(folderId, error, client, scanFailedTitle));
}

/**
 * What follows a folder's arrival in the library, picked or dropped (a
 * folder already in the library comes back as the stored one): its scan
 * starts (`scanFolder`), it becomes the active folder shown with every
 * photo (the "all" filter) and the folder list is reloaded.
 */
export function openImportedFolder(folder: LibraryFolder, client: QueryClient, scanFailedTitle: string): void {
  scanFolder(folder.id, client, scanFailedTitle);
  showImportedFolder(folder, client);
}

// One import at a time, whether the dock, the menu or the palette starts it.
let running = false;

/**
 * Asks for a folder (once more after a failure), starts its scan without
 * waiting, makes it active and reloads the folder list; `busy` is told
 * when the import starts and ends. Ignored while an import runs.
 */
export async function importFolder(
  client: QueryClient,
  texts: { scanFailed: string; importFailed: string },
  busy: (importing: boolean) => void = () => {},
): Promise<void> {
  if (running) return;
  running = true;
  busy(true);
  try {
    const folder = await pickFolder();
    if (!folder) return;
    openImportedFolder(folder, client, texts.scanFailed);
  } catch (error) {
    toast.error(texts.importFailed, { description: errorText(error) });
  } finally {
    running = false;
    busy(false);
  }
}

/**
 * `importFolder()` for a button, with `importing` while it runs; a click
 * within 400 ms of the last import ending is ignored.
 */
export function useImportFolder() {
  const { t } = useTranslation();
  const client = useQueryClient();
  const [importing, setImporting] = useState(false);
  const endedAt = useRef(0);
  return {
    importFolder: async () => {
      if (Date.now() - endedAt.current < IMPORT_GUARD_MS) return;
      await importFolder(client, { scanFailed: t('toast.error.scanFailed'), importFailed: t('toast.error.importFolder') }, setImporting);
      endedAt.current = Date.now();
    },
    importing,
  };
}
