// Cancelling a task from the task center: the task is marked cancelled at
// once, and a folder scan is also stopped in the back end.
import { invoke as bridgeInvoke, type Invoke } from '../../bridge';
import { useTaskStore, type Task } from '../../stores/tasks';
import { cancelIngestOfTask } from '../ingest/runIngest';

/**
 * Marks `task` cancelled; for a scan (whose id is the folder id) also sends
 * `cancel_folder_scan`, for a card's ingest `cancel_ingest`.
 */
export function cancelTask(task: Task, invoke: Invoke = bridgeInvoke): void {
  useTaskStore.getState().updateTask(task.id, { status: 'cancelled' });
  if (task.kind === 'ingest') return cancelIngestOfTask(task.id, invoke);
  if (task.kind !== 'scan') return;
  invoke('cancel_folder_scan', { folderId: task.id }).catch((error: unknown) =>
    console.warn(`Cannot cancel the scan of ${task.id}:`, error),
  );
}
