// Publishing a folder through the back end, with the upload task showing
// the progress the back end reports.
import type { UploadFolderResult } from '../../../records/proofing';
import type { TaskState } from '../../../stores/tasks';
import { failureText } from '../api/errors';
import type { ProofingBackend } from '../backend';

/** The failure of a folder with nothing to upload. */
export const NO_PREVIEWS = 'NO_PREVIEWS';

export interface UploadDependencies {
  api: Pick<ProofingBackend, 'uploadFolder' | 'onUploadProgress'>;
  tasks: { getState(): Pick<TaskState, 'addTask' | 'updateTask'> };
  now?: () => number;
}

export interface UploadRequest {
  folderId: string;
  projectName: string;
  selectionLimit: number;
  /** The photos the upload is expected to send, the task's first total. */
  pending: number;
}

/**
 * Uploads the folder's photos its project does not hold yet and makes a new
 * access code. The task follows the back end's progress for this folder;
 * it completes, or fails with the failure's text, which the promise rejects
 * with ("NO_PREVIEWS" when nothing was uploaded).
 */
export async function uploadFolder(deps: UploadDependencies, request: UploadRequest): Promise<UploadFolderResult> {
  const now = deps.now ?? Date.now;
  const taskId = `upload-${request.folderId}-${now()}`;
  const tasks = deps.tasks.getState();
  tasks.addTask({ id: taskId, kind: 'upload', title: request.projectName, status: 'running', processed: 0, total: request.pending });
  const stop = deps.api.onUploadProgress((event) => {
    if (event.folder_id !== request.folderId) return;
    tasks.updateTask(taskId, { processed: event.processed, total: event.total, currentFile: event.current_file || undefined });
  });
  try {
    const result = await deps.api.uploadFolder(request.folderId, request.projectName, request.selectionLimit);
    tasks.updateTask(taskId, { status: 'completed', processed: result.uploaded, currentFile: undefined });
    return result;
  } catch (error) {
    tasks.updateTask(taskId, { status: 'failed', error: failureText(error) });
    throw error;
  } finally {
    stop();
  }
}
