// A folder's "new selection" mark lasts until the folder is opened.
import type { ClientSelectionStore } from '../../../stores/clientSelection';
import type { CullingStore } from '../../../stores/culling';

/** Clears the mark of each folder as it becomes the active one; returns the stop function. */
export function startSeenSelections({ culling, selections }: { culling: CullingStore; selections: ClientSelectionStore }): () => void {
  return culling.subscribe((state, before) => {
    if (state.activeFolderId !== null && state.activeFolderId !== before.activeFolderId)
      selections.getState().clearNewSelection(state.activeFolderId);
  });
}
