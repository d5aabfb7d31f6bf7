// "Remove missing photos": the folder's photos whose files the last scan did
// not find leave the library, with their ratings, once the user has seen how
// many and said yes. Until then they stay, marked missing.
import type { QueryClient } from '@tanstack/react-query';
import type { TFunction } from 'i18next';
import { invoke, services } from '../../bridge';
import { toast } from '../../components/toast';
import { errorText } from '../../lib/errors';
import type { FolderRef } from './useRemoveFolder';

/** Counts the folder's missing photos, asks, removes them and reloads the folders and photos. */
export async function removeMissingPhotos(folder: FolderRef, client: QueryClient, t: TFunction): Promise<void> {
  try {
    const { missing } = await invoke('count_missing_assets', { folderId: folder.id });
    if (missing === 0) {
      toast.info(t('folder.noMissing', { name: folder.displayName || folder.rootPath }));
      return;
    }
    const yes = await services()
      .dialog.confirm(t('folder.removeMissingConfirm', { count: missing }))
      .catch(() => false);
    if (!yes) return;
    const { removed } = await invoke('remove_missing_assets', { folderId: folder.id });
    toast.success(t('toast.success.missingRemoved', { count: removed }));
  } catch (error) {
    toast.error(t('toast.error.removeMissing'), { description: errorText(error) });
  }
  await Promise.all([
    client.invalidateQueries({ queryKey: ['folders'] }),
    client.invalidateQueries({ queryKey: ['assets'] }),
  ]);
}
