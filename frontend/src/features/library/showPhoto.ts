// A photo opened from outside (`loupewise /path/IMG_1.CR2`) is shown once
// its folder's list holds it: the folder is scanned and its list loaded
// first, which may take a while for a new folder.
import type { CullingState, CullingStore } from '../../stores/culling';

const listedAt = (state: CullingState, path: string) =>
  state.assetIds.findIndex((id) => state.assetMap.get(id)?.absolutePath === path);

/**
 * Goes to the photo at `path` in the folder `folderId` as soon as the
 * folder is active and its loaded list holds the photo; gives up when
 * another folder becomes active first. Returns the function that gives up.
 */
export function showPhotoWhenListed(store: CullingStore, folderId: string, path: string): () => void {
  let stop = () => {};
  const look = () => {
    const state = store.getState();
    if (state.activeFolderId !== folderId) {
      if (state.activeFolderId !== null) stop();
      return;
    }
    if (listedAt(state, path) < 0) return;
    stop();
    // Once the list is applied in full: applying it places the index (keeping the photo on screen under another filter).
    queueMicrotask(() => {
      const now = store.getState();
      const index = listedAt(now, path);
      if (now.activeFolderId === folderId && index >= 0 && index !== now.currentAssetIndex) now.goToIndex(index);
    });
  };
  stop = store.subscribe(look);
  look();
  return () => stop();
}

/**
 * Opens the folder `folderId` at the photo at `path`: another folder opens
 * in ALL, the open one switches to ALL only when its filter hides the
 * photo. Returns the function that gives up waiting for the photo.
 */
export function showPhoto(store: CullingStore, folderId: string, path: string): () => void {
  const culling = store.getState();
  if (culling.activeFolderId !== folderId) {
    culling.setActiveFolderId(folderId);
    culling.setActiveFilter('all');
  } else if (listedAt(culling, path) < 0) {
    culling.setActiveFilter('all');
  }
  return showPhotoWhenListed(store, folderId, path);
}
