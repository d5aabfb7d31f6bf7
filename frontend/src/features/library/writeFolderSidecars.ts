// "Write XMP sidecars for this folder": every rated photo of the folder
// written to its sidecar in one go, as a task whose progress follows the
// back end's sidecar://progress events.
import type { TFunction } from 'i18next';
import { invoke, listen } from '../../bridge';
import { toast } from '../../components/toast';
import { errorText } from '../../lib/errors';
import { useTaskStore } from '../../stores/tasks';

export async function writeFolderSidecars(folderId: string, t: TFunction): Promise<void> {
  const tasks = useTaskStore.getState();
  const id = `sidecars-${folderId}`;
  tasks.addTask({ id, kind: 'export', title: t('task.writeSidecars'), status: 'running', processed: 0, total: 0 });
  const stop = listen('sidecar://progress', ({ folder_id, done, total }) => {
    if (folder_id === folderId) useTaskStore.getState().updateTask(id, { processed: done, total });
  });
  try {
    const { written, failed, first_error } = await invoke('write_folder_sidecars', { folderId });
    useTaskStore.getState().updateTask(id, { status: failed > 0 ? 'failed' : 'completed', error: first_error });
    if (failed > 0) toast.error(t('toast.error.sidecarsFailed', { folder: '' }), { description: first_error });
    else toast.success(t('toast.success.sidecarsWritten', { count: written }));
  } catch (error) {
    useTaskStore.getState().updateTask(id, { status: 'failed', error: errorText(error) });
    toast.error(t('toast.error.sidecarsFailed', { folder: '' }), { description: errorText(error) });
  } finally {
    stop();
  }
}

