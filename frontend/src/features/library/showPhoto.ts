// A photo opened from outside (`loupewise /path/IMG_1.CR2`) is shown once
// its folder's list holds it: the folder is scanned and its list loaded
// first, which may take a while for a new folder.
import type { CullingStore } from '../../stores/culling';

/**
 * Goes to the photo at `path` in the folder `folderId` as soon as the
 * folder is active and its loaded list holds the photo; gives up when
 * another folder becomes active first. Returns the function that gives up.
 */
export function showPhotoWhenListed(store: CullingStore, folderId: string, path: string): () => void {
  let stop = () => {};
  const look = () => {
    const { activeFolderId, assetIds, assetMap, currentAssetIndex, goToIndex } = store.getState();
    if (activeFolderId !== folderId) {
      if (activeFolderId !== null) stop();
      return;
    }
    const index = assetIds.findIndex((id) => assetMap.get(id)?.absolutePath === path);
    if (index < 0) return;
    stop();
    if (index !== currentAssetIndex) goToIndex(index);
  };
  stop = store.subscribe(look);
  look();
  return () => stop();
}
