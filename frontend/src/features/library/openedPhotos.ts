// Photos opened together from outside are shown in the order given: the
// first opens its folder, and → on the opened photo shown last shows the
// next one, in its own folder when that is another, passing over photos
// that are no longer there. After the last one, and whenever another photo
// is on screen, → steps through the folder as always.
import type { ShellServices } from '../../bridge';
import { useCullingStore, type CullingStore } from '../../stores/culling';
import { useOpenedPhotosStore, type OpenedPhoto, type OpenedPhotosStore } from '../../stores/openedPhotos';
import { showPhoto } from './showPhoto';

export interface OpenedPhotosDeps {
  culling: CullingStore;
  opened: OpenedPhotosStore;
  /** Whether the photo file at `path` is still there; a failed look counts as there. */
  exists(path: string): Promise<boolean>;
}

/** The app's stores, looking at files through `services`. */
export function appOpenedPhotos(services: ShellServices): OpenedPhotosDeps {
  return {
    culling: useCullingStore,
    opened: useOpenedPhotosStore,
    exists: (path) => services.fs.stat(path).then((status) => status?.isFile === true),
  };
}

// Gives up waiting for the opened photo shown last to be listed.
let stopShowing = () => {};

function show({ culling }: OpenedPhotosDeps, photo: OpenedPhoto) {
  stopShowing();
  stopShowing = showPhoto(culling, photo.folderId, photo.path);
}

/** Starts over with `photos` in their order and shows the first; none forgets the earlier ones. */
export function openPhotos(deps: OpenedPhotosDeps, photos: OpenedPhoto[]): void {
  const opened = deps.opened.getState();
  if (photos.length === 0) {
    opened.finish();
    return;
  }
  opened.open(photos);
  show(deps, photos[0]!);
}

/**
 * Takes the step forward when the opened photo shown last is on screen and
 * others follow it: shows the next one still there (the next folder's once
 * its list holds it). Returns false when the step is the list's; when none
 * of those that follow is still there, it takes the list's step itself.
 * Steps while one is looking for its photo are swallowed.
 */
export function stepToNextOpened(deps: OpenedPhotosDeps): boolean {
  const { photos, at, stepping } = deps.opened.getState();
  if (photos.length === 0) return false;
  if (stepping) return true;
  if (deps.culling.getState().currentAsset?.absolutePath !== photos[at]?.path) return false;
  if (at >= photos.length - 1) {
    deps.opened.getState().finish();
    return false;
  }
  deps.opened.getState().setStepping(true);
  void (async () => {
    let next = at + 1;
    while (next < photos.length && !(await deps.exists(photos[next]!.path).catch(() => true))) next++;
    const opened = deps.opened.getState();
    // Photos opened meanwhile replace these.
    if (opened.photos !== photos) return;
    opened.setStepping(false);
    if (next >= photos.length) {
      opened.finish();
      deps.culling.getState().goToNext();
      return;
    }
    opened.moveTo(next);
    show(deps, photos[next]!);
  })();
  return true;
}
