// Publishing a folder's previews: create or update its project, upload each
// preview (read from the cache, made small enough), then make an access
// code. The upload task shows the progress.
import type { TaskState } from '../../../stores/tasks';
import type { AccessCodeAnswer, ProofingApi } from '../api/projects';
import { failureText } from '../api/errors';
import { lookUpFolderProject, type LookupDependencies } from '../links/lookUpFolderProject';
import type { UploadablePreview } from '../rules/collectPreviews';
import { newPreviews } from '../rules/newPreviews';
import { uploadFileName } from '../rules/uploadFileName';

/** The failure of a folder with nothing to upload. */
export const NO_PREVIEWS = 'NO_PREVIEWS';

/** How many previews are being made small at once while the uploads go on. */
const PREPARED_AHEAD = 2;

/** The folder being published. */
export interface UploadTarget {
  id: string;
  rootPath: string;
}

export interface UploadDependencies extends LookupDependencies {
  api: Pick<ProofingApi, 'findFolderProject' | 'createProject' | 'updateProject' | 'uploadPhoto' | 'createAccessCode'>;
  tasks: { getState(): Pick<TaskState, 'addTask' | 'updateTask'> };
  /** The folder's uploadable previews. */
  collect(folderId: string): Promise<UploadablePreview[]>;
  /** The bytes of a catalogued file. */
  readFile(path: string): Promise<Uint8Array>;
  /** The JPEG to upload for the bytes read for `preview`. */
  compress(bytes: Uint8Array, preview: UploadablePreview): Promise<Blob>;
  now?: () => number;
}

export interface UploadRequest {
  folder: UploadTarget;
  /** The project's name; empty keeps the existing project's. */
  projectName: string;
  selectionLimit: number;
  /** The names of the photos the website already holds: previews of these names are not sent again. */
  onWebsite?: ReadonlySet<string>;
}

/** What the dialog shows after an upload. */
export interface UploadResult extends AccessCodeAnswer {
  /** The names the previews were uploaded under. */
  uploadedNames: string[];
}

/**
 * Uploads the folder's previews that the website does not hold yet, one per
 * upload name, to its project (made when it has none) and
 * gives it a new access code. Previews are made small, two at a time, while
 * the ones before them upload. A preview whose file cannot be read or made
 * small is left out; any failure of the service ends the upload. Rejects
 * with "NO_PREVIEWS" when nothing was uploaded, else with the failure's text;
 * the task fails with the same text.
 */
export async function uploadFolder(deps: UploadDependencies, request: UploadRequest): Promise<UploadResult> {
  const { folder, projectName, selectionLimit } = request;
  const previews = newPreviews(await deps.collect(folder.id), request.onWebsite ?? new Set());
  if (previews.length === 0) throw new Error(NO_PREVIEWS);

  const now = deps.now ?? Date.now;
  const taskId = `upload-${folder.id}-${now()}`;
  const tasks = deps.tasks.getState();
  tasks.addTask({ id: taskId, kind: 'upload', title: projectName, status: 'running', processed: 0, total: previews.length });

  try {
    const existing = await lookUpFolderProject(deps, folder.id, 'leave');
    const fields = {
      name: projectName || existing?.name || folder.id,
      selectionLimit,
      sourceFolderPath: folder.rootPath,
      sourceFolderId: folder.id,
    };
    const project = existing ? await deps.api.updateProject(existing.id, fields) : await deps.api.createProject(fields);

    // The next previews are read and made small while one uploads, two at a
    // time (the shell makes each on a core of its own); the uploads
    // themselves go one at a time, in order.
    const prepare = (preview: UploadablePreview): Promise<Blob | null> =>
      deps
        .readFile(preview.sourcePath)
        .then((bytes) => deps.compress(bytes, preview))
        .catch(() => null);
    const ahead = previews.slice(0, PREPARED_AHEAD).map(prepare);
    const uploadedNames: string[] = [];
    for (let index = 0; index < previews.length; index += 1) {
      const preview = previews[index]!;
      const data = await ahead.shift()!;
      const following = previews[index + PREPARED_AHEAD];
      if (following) ahead.push(prepare(following));
      if (!data) continue;
      const name = uploadFileName(preview.asset.fileName);
      await deps.api.uploadPhoto(project.id, data, name);
      uploadedNames.push(name);
      tasks.updateTask(taskId, { processed: uploadedNames.length, currentFile: preview.asset.fileName });
    }
    if (uploadedNames.length === 0) throw new Error(NO_PREVIEWS);

    const code = await deps.api.createAccessCode(project.id);
    tasks.updateTask(taskId, { status: 'completed', currentFile: undefined });
    return { ...code, uploadedNames };
  } catch (error) {
    tasks.updateTask(taskId, { status: 'failed', error: failureText(error) });
    throw error;
  }
}
