// "Remove from Library": asks first, then removes the folder from the
// catalogue (its photos stay on disk).
import { useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { invoke, services } from '../../bridge';
import { toast } from '../../components/toast';
import { useCullingStore } from '../../stores/culling';
import { errorText } from '../../lib/errors';

export interface FolderRef {
  id: string;
  rootPath: string;
  displayName: string;
}

/** `removeFolder(folder)` asks, removes, and reloads the folders and photos; `removing` while it runs. */
export function useRemoveFolder() {
  const { t } = useTranslation();
  const client = useQueryClient();
  const [removing, setRemoving] = useState(false);

  const removeFolder = async (folder: FolderRef) => {
    const name = folder.displayName || folder.id;
    const yes = await services()
      .dialog.confirm(t('folder.removeConfirm', { name }))
      .catch(() => false);
    if (!yes) return;
    setRemoving(true);
    try {
      await invoke('remove_folder_from_library', { folderId: folder.id });
      const culling = useCullingStore.getState();
      if (culling.activeFolderId === folder.id) culling.setActiveFolderId(null);
      void client.invalidateQueries({ queryKey: ['folders'] });
      void client.invalidateQueries({ queryKey: ['assets'] });
      toast.success(t('toast.success.folderRemoved'));
    } catch (error) {
      toast.error(t('toast.error.removeFolder'), { description: errorText(error) });
    } finally {
      setRemoving(false);
    }
  };
  return { removeFolder, removing };
}

/** Shows the folder in the file manager; an error toast when it has no path or cannot be shown. */
export async function revealFolder(folder: FolderRef, t: (key: 'toast.error.revealFailed') => string): Promise<void> {
  if (!folder.rootPath) {
    toast.error(t('toast.error.revealFailed'));
    return;
  }
  try {
    await invoke('reveal_in_file_manager', { path: folder.rootPath });
  } catch (error) {
    toast.error(t('toast.error.revealFailed'), { description: errorText(error) });
  }
}
