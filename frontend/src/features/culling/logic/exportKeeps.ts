// The keep export started from the workspace bar.
import type { TFunction } from 'i18next';
import type { Invoke, Listen, ShellServices } from '../../../bridge';
import type { TaskState } from '../../../stores/tasks';
import { errorText } from '../../../lib/errors';
import { failedCopyTask, failedCopyToast, type CopyFailureReport } from '../../../lib/copyFailures';

/** What the success toast offers besides its texts. */
export interface ToastOptions {
  description?: string;
  action?: { label: string; onClick: () => void };
}

export interface ExportDeps {
  invoke: Invoke;
  listen: Listen;
  services: ShellServices;
  tasks: () => TaskState;
  toast: { success: (title: string, options?: ToastOptions) => void; error: (title: string, description: string) => void };
  t: TFunction;
}

/**
 * Asks for a destination and copies the folder's keeps there, as a task;
 * nothing when the picker is dismissed. The success toast says how many
 * were copied, where to, how many were there already and how many were
 * saved under a "_copy" name (from the export's completion event), and
 * offers to open the folder in the file manager. Copies that failed fail
 * the task, which lists them, and an error toast names how many and why.
 */
export async function exportKeeps(folderId: string, deps: ExportDeps): Promise<void> {
  const targetDir = await deps.services.dialog.pickFolder(deps.t('export.pickDestination'));
  if (!targetDir) return;
  const id = `export-${folderId}`;
  deps.tasks().addTask({ id, kind: 'export', title: deps.t('export.keepPhotos'), status: 'running', processed: 0, total: 0 });
  let alreadyThere = 0;
  let renamed = 0;
  let failures: CopyFailureReport = { failed: 0 };
  const stop = deps.listen('export://completed', (payload) => {
    if (payload.folder_id !== folderId) return;
    alreadyThere = payload.already_there ?? 0;
    renamed = payload.renamed ?? 0;
    failures = { failed: payload.failed_count ?? 0, firstError: payload.first_error, files: payload.failed_files };
  });
  try {
    const copied = await deps.invoke('export_keep_photos', { folderId, targetDir });
    if (failures.failed > 0) {
      deps.tasks().updateTask(id, { processed: copied, ...failedCopyTask(failures, deps.t) });
      const { title, description } = failedCopyToast(failures, deps.t);
      deps.toast.error(title, description);
      return;
    }
    deps.tasks().updateTask(id, { status: 'completed', processed: copied, total: copied });
    const lines = [deps.t('toast.success.exportTarget', { path: targetDir })];
    if (alreadyThere > 0) lines.push(deps.t('toast.success.exportAlreadyThere', { count: alreadyThere }));
    if (renamed > 0) lines.push(deps.t('toast.success.exportRenamed', { count: renamed }));
    deps.toast.success(deps.t('toast.success.exportComplete', { count: copied }), {
      description: lines.join(' · '),
      action: { label: deps.t('toast.action.openFolder'), onClick: () => void openTarget(targetDir, deps) },
    });
  } catch (error) {
    const text = errorText(error);
    deps.tasks().updateTask(id, { status: 'failed', error: text });
    deps.toast.error(deps.t('toast.error.exportFailed'), text);
  } finally {
    stop();
  }
}

/** Shows the export's destination in the file manager; a failure is told in a toast. */
async function openTarget(targetDir: string, deps: ExportDeps): Promise<void> {
  try {
    await deps.invoke('reveal_in_file_manager', { path: targetDir });
  } catch (error) {
    deps.toast.error(deps.t('toast.error.revealFailed'), errorText(error));
  }
}
