// A photo whose file went away between scans is found by the page first: a
// preview that cannot be made because the file is not there, a picture the
// asset protocol cannot serve. The page then marks it and asks the core to
// look at the file, which stores what it finds.
import type { Invoke } from '../../../bridge';
import type { CullingStore } from '../../../stores/culling';
import { errorText } from '../../../lib/errors';

export interface FileCheckDeps {
  store: CullingStore;
  invoke: Invoke;
}

/** The system's text for a file that is not there, as preview failures carry it. */
const NOT_FOUND = 'No such file or directory';

/**
 * What a preview failure says of the photo's file: not there ('gone'), there
 * but not readable ('unreadable'), or nothing (the file reads; no preview
 * could be found in it).
 */
export function fileProblemOf(error: string): 'gone' | 'unreadable' | null {
  if (!error.startsWith('Cannot read')) return null;
  return error.includes(NOT_FOUND) ? 'gone' : 'unreadable';
}

/** Photos being looked at now: one look at a time per photo. */
const checking = new Set<string>();

/**
 * Asks the core to look at the photo's file again and shows what it found
 * (present, missing, unreadable) on the loaded photo. `gone`: the page
 * already knows the file is not there, so the photo is marked missing at
 * once. A failed look is only logged; the mark stays as it is.
 */
export async function recheckAssetFile(assetId: string, { store, invoke }: FileCheckDeps, gone = false): Promise<void> {
  if (gone) store.getState().applyFileState(assetId, 'missing');
  if (checking.has(assetId)) return;
  checking.add(assetId);
  try {
    const found = await invoke('check_asset_file', { assetId });
    store.getState().applyFileState(assetId, found.fileState, found.fileError);
  } catch (error) {
    console.error('Cannot look at the photo file again:', errorText(error));
  } finally {
    checking.delete(assetId);
  }
}
