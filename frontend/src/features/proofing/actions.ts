// The proofing actions in the shared action registry: syncing the client
// picks, uploading the open folder's keeps and exporting its client picks.
import { PROOFING_ACTION } from '../../actions/ids';
import { registerAction, type Action } from '../../actions/registry';
import { useClientSelectionStore } from '../../stores/clientSelection';
import { useCullingStore } from '../../stores/culling';
import { useProjectLinkStore } from '../../stores/projectLinks';
import { useExportDialogStore } from './export/exportDialogStore';
import { runClientSync } from './sync/runSync';

export { PROOFING_ACTION };

/** The open folder as the proofing dialogs take it; null when none is open. */
function openFolder() {
  const { folders, activeFolderId } = useCullingStore.getState();
  const folder = folders.find((entry) => entry.id === activeFolderId);
  return folder ? { id: folder.id, rootPath: folder.rootPath, displayName: folder.displayName } : null;
}

export const PROOFING_ACTIONS: Action[] = [
  { id: PROOFING_ACTION.syncClientSelections, run: () => void runClientSync() },
  {
    id: PROOFING_ACTION.upload,
    run: () => {
      const folder = openFolder();
      if (folder) useProjectLinkStore.getState().openUpload(folder);
    },
  },
  {
    id: PROOFING_ACTION.exportClientPicks,
    // Only for a folder whose client picks have been synced.
    run: () => {
      const folder = openFolder();
      const picks = folder ? (useClientSelectionStore.getState().byFolderId[folder.id]?.photos?.length ?? 0) : 0;
      if (!folder || picks === 0) return;
      useExportDialogStore
        .getState()
        .openExport({ folderId: folder.id, folderPath: folder.rootPath, folderName: folder.displayName });
    },
  },
];

/** Registers the proofing actions; returns the function that removes them. */
export function registerProofingActions(): () => void {
  const removers = PROOFING_ACTIONS.map(registerAction);
  return () => removers.forEach((remove) => remove());
}
