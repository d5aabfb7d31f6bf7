// The keep export started from the workspace bar.
import type { TFunction } from 'i18next';
import type { Invoke, ShellServices } from '../../../bridge';
import type { TaskState } from '../../../stores/tasks';
import { errorText } from '../../../lib/errors';

export interface ExportDeps {
  invoke: Invoke;
  services: ShellServices;
  tasks: () => TaskState;
  toast: { success: (title: string) => void; error: (title: string, description: string) => void };
  t: TFunction;
}

/** Asks for a destination and copies the folder's keeps there, as a task; nothing when the picker is dismissed. */
export async function exportKeeps(folderId: string, deps: ExportDeps): Promise<void> {
  const targetDir = await deps.services.dialog.pickFolder(deps.t('export.pickDestination'));
  if (!targetDir) return;
  const id = `export-${folderId}`;
  deps.tasks().addTask({ id, kind: 'export', title: deps.t('export.keepPhotos'), status: 'running', processed: 0, total: 0 });
  try {
    const copied = await deps.invoke('export_keep_photos', { folderId, targetDir });
    deps.tasks().updateTask(id, { status: 'completed', processed: copied, total: copied });
    deps.toast.success(deps.t('toast.success.exportComplete', { count: copied }));
  } catch (error) {
    const text = errorText(error);
    deps.tasks().updateTask(id, { status: 'failed', error: text });
    deps.toast.error(deps.t('toast.error.exportFailed'), text);
  }
}
