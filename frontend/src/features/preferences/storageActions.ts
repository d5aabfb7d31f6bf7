// The maintenance commands of the storage section, each telling its outcome in a toast.
import type { TFunction } from 'i18next';
import { invoke, services } from '../../bridge';
import { toast } from '../../components/toast';
import { errorText } from '../../lib/errors';

/** Shows the data directory in the file manager. */
export async function openDataDirectory(t: TFunction): Promise<void> {
  let path: string;
  try {
    path = await invoke('get_app_data_path');
  } catch (error) {
    console.error('Cannot read the data directory:', error);
    toast.error(t('toast.error.openDataDir'));
    return;
  }
  try {
    await invoke('reveal_in_file_manager', { path });
  } catch (error) {
    toast.error(t('toast.error.revealFailed'), { description: errorText(error) });
  }
}

/** The preview cache's size in bytes; null when it cannot be read. */
export async function readCacheSize(): Promise<number | null> {
  try {
    return await invoke('get_preview_cache_size');
  } catch (error) {
    console.error('Cannot read the preview cache size:', error);
    return null;
  }
}

/** Asks first, then removes the rebuildable preview files and tells how many went. */
export async function clearCache(t: TFunction): Promise<void> {
  const yes = await services()
    .dialog.confirm(t('preferences.storage.clearCacheConfirm'), { title: t('preferences.storage.clearCache') })
    .catch(() => false);
  if (!yes) return;
  try {
    const count = await invoke('clear_preview_cache');
    toast.success(t('toast.cacheCleared', { count }));
  } catch (error) {
    console.error('Cannot clear the preview cache:', error);
    toast.error(t('toast.error.clearCache'));
  }
}

/** Writes a copy of the catalogue into the backups folder. */
export async function backUpDatabase(t: TFunction): Promise<void> {
  try {
    await invoke('backup_database');
    toast.success(t('db.backupSuccess'));
  } catch (error) {
    console.error('Cannot back up the database:', error);
    toast.error(t('db.backupFailed'));
  }
}
