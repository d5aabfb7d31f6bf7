// "Sync client selections" over the page's proofing connection and the
// app's stores, toasts and task center.
import { useClientSelectionStore } from '../../../stores/clientSelection';
import { useProjectLinkStore } from '../../../stores/projectLinks';
import { useTaskStore } from '../../../stores/tasks';
import { connectProofing, proofingToasts } from '../connection';
import { syncClientSelections, type SyncOutcome } from './syncClientSelections';

/** Runs the sync; a click while one runs is ignored. Never rejects. */
export async function runClientSync(): Promise<SyncOutcome> {
  if (useClientSelectionStore.getState().syncing) return { kind: 'ignored' };
  const connection = await connectProofing();
  return syncClientSelections({
    api: connection.api,
    baseUrl: connection.baseUrl,
    links: useProjectLinkStore,
    selections: useClientSelectionStore,
    tasks: useTaskStore,
    toasts: proofingToasts,
  });
}
