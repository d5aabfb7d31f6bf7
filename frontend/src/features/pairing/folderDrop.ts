// Drags of folders from the desktop onto the two zones, from the shell's
// drag-and-drop notifications. Only the folder step reacts; at the other
// steps any notification just clears the drop target.
import type { DragDropEvent, ShellServices } from '../../bridge';
import { usePairingStore, type FolderZone } from '../../stores/pairing';
import { toPagePoint, zoneAt, type ZoneRect } from './dropTarget';
import type { PairingDeps } from './workflow';

export interface DropSurface {
  /** The zones' rectangles in page coordinates now (null when not drawn). */
  rects(): Partial<Record<FolderZone, ZoneRect | null>>;
  /** The display's device-pixel ratio, if the web view gives one. */
  devicePixelRatio(): number | undefined;
}

/** The first of `paths` whose file status says it is a directory; paths that cannot be read are skipped. */
export async function firstDirectory(services: ShellServices, paths: readonly string[]): Promise<string | null> {
  for (const path of paths) {
    try {
      const status = await services.fs.stat(path);
      if (status?.isDirectory) return path;
    } catch {
      // Unreadable: try the next one.
    }
  }
  return null;
}

/** Applies one drag-and-drop notification to the pairing store. */
export async function handleFolderDrag(deps: PairingDeps, surface: DropSurface, event: DragDropEvent): Promise<void> {
  const store = usePairingStore.getState();
  if (store.step !== 0 || event.type === 'leave') {
    store.setDropTarget(null);
    return;
  }
  const zone = zoneAt(toPagePoint(event.position, surface.devicePixelRatio()), surface.rects());
  if (event.type !== 'drop') {
    store.setDropTarget(zone);
    return;
  }
  store.setDropTarget(null);
  if (!zone) return;
  const session = store.session;
  const folder = await firstDirectory(deps.services(), event.paths);
  if (!folder) {
    deps.toast.error(deps.t('pairing.toast.dropNotDir'));
    return;
  }
  const now = usePairingStore.getState();
  if (now.session === session && now.step === 0) now.setFolder(zone, folder);
}
