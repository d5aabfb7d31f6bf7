// A folder laid out like a memory card (DCIM/100CANON, 101CANON, …) holds
// no photos itself. When its scan finds none, the folders below it that do
// are offered, and taken in one step: each joins the library as a folder of
// its own, the first of them is opened, and the empty folder leaves the
// library again.
import type { QueryClient } from '@tanstack/react-query';
import type { TFunction } from 'i18next';
import type { Invoke, ShellServices } from '../../bridge';
import type { LibraryFolder, PhotoSubfolders } from '../../records/library';
import { useCullingStore } from '../../stores/culling';
import { errorText } from '../../lib/errors';
import { importDroppedFolders } from './useFolderDrop';

export interface SubfolderOfferDeps {
  invoke: Invoke;
  services: () => ShellServices;
  client: QueryClient;
  toast: { success(title: string, description?: string): void; error(title: string, description: string): void };
  t: TFunction;
}

/** `path` below `root`, as the offer lists it ("DCIM/100CANON"). */
function below(root: string, path: string): string {
  const prefix = root.endsWith('/') ? root : `${root}/`;
  return path.startsWith(prefix) ? path.slice(prefix.length) : path;
}

/** The question of the offer: the folders with their photo counts, then those left out because unreadable. */
export function offerText(folder: LibraryFolder, found: PhotoSubfolders, t: TFunction): string {
  const listed = found.folders.map(
    (sub) => `${below(folder.rootPath, sub.path)} (${t('card.photoCount', { count: sub.photoCount })})`,
  );
  const text = [t('card.offer', { name: folder.displayName, count: found.folders.length }), listed.join('\n')];
  if (found.unreadable.length > 0)
    text.push(
      [
        t('card.offerUnreadable', { count: found.unreadable.length }),
        ...found.unreadable.map((sub) => `${below(folder.rootPath, sub.path)}: ${sub.error}`),
      ].join('\n'),
    );
  return text.join('\n\n');
}

/**
 * After a scan of `folderId` found no photo: looks below the folder and
 * offers its folders with photos; accepted, imports them (each scanned, the
 * first one opened) and removes the empty folder from the library. Without
 * any to offer it says the folder holds no photos, and names the folders
 * that could not be read. Failures are told in a toast; nothing is removed
 * unless every folder offered was imported.
 */
export async function offerPhotoSubfolders(folderId: string, deps: SubfolderOfferDeps): Promise<void> {
  const { invoke, t, toast } = deps;
  const folder = useCullingStore.getState().folders.find((known) => known.id === folderId);
  const noPhotos = () => toast.success(t('toast.success.scanComplete'), t('toast.success.scanNoPhotos'));
  if (!folder) return noPhotos();
  let found: PhotoSubfolders;
  try {
    found = await invoke('find_photo_subfolders', { path: folder.rootPath });
  } catch (error) {
    return toast.error(t('card.searchFailed', { name: folder.displayName }), errorText(error));
  }
  if (found.rootPhotoCount > 0 || found.folders.length === 0) {
    if (found.unreadable.length === 0) return noPhotos();
    return toast.error(
      t('card.unreadable', { name: folder.displayName, count: found.unreadable.length }),
      found.unreadable.map((sub) => `${below(folder.rootPath, sub.path)}: ${sub.error}`).join('\n'),
    );
  }
  const accepted = await deps
    .services()
    .dialog.confirm(offerText(folder, found, t), {
      title: t('card.offerTitle'),
      okLabel: t('card.importAll', { count: found.folders.length }),
      cancelLabel: t('card.notNow'),
    })
    .catch((error: unknown) => {
      console.error('Cannot offer the folders with photos:', error);
      return false;
    });
  if (!accepted) return;
  const imported = await importDroppedFolders(
    found.folders.map((sub) => sub.path),
    deps.client,
    { importFailed: t('toast.error.importFolder'), scanFailed: t('toast.error.scanFailed') },
  );
  const [first] = imported;
  if (first) useCullingStore.getState().setActiveFolderId(first.id);
  if (imported.length < found.folders.length) return;
  try {
    await invoke('remove_folder_from_library', { folderId });
  } catch (error) {
    console.error('Cannot remove the folder without photos:', errorText(error));
  }
  void deps.client.invalidateQueries({ queryKey: ['folders'] });
}
