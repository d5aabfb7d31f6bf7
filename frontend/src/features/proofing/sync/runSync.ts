// "Sync client selections" through the back end and the app's stores,
// toasts and task center.
import { useClientSelectionStore } from '../../../stores/clientSelection';
import { useProjectLinkStore } from '../../../stores/projectLinks';
import { useTaskStore } from '../../../stores/tasks';
import { proofingBackend } from '../backend';
import { proofingToasts } from '../proofingToasts';
import { syncClientSelections, type SyncOutcome } from './syncClientSelections';

/** Runs the sync; a click while one runs is ignored. Never rejects. */
export function runClientSync(): Promise<SyncOutcome> {
  return syncClientSelections({
    api: proofingBackend,
    links: useProjectLinkStore,
    selections: useClientSelectionStore,
    tasks: useTaskStore,
    toasts: proofingToasts,
  });
}
