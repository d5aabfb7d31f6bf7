// "Sync client selections": the back end finds every folder published as a
// project and brings each project's client picks; they go into the
// client-selection store and the outcome is told in one toast that replaces
// the loading one.
import { strings } from '../../../i18n/setup';
import type { ClientSelection, ClientSelectionState } from '../../../stores/clientSelection';
import type { ProjectLinkState } from '../../../stores/projectLinks';
import { projectLink } from '../../../stores/projectLinks';
import type { TaskState } from '../../../stores/tasks';
import type { ClientSelectionRecord } from '../../../records/proofing';
import { failureText } from '../api/errors';
import type { ProofingBackend } from '../backend';
import type { ProofingToasts, ToastId } from '../toasts';

/** The task the sync shows in the task center. */
export const SYNC_TASK_ID = 'sync-client-selection';

export interface SyncDependencies {
  api: Pick<ProofingBackend, 'sync' | 'onSyncProgress'>;
  links: { getState(): Pick<ProjectLinkState, 'linkFolder'> };
  selections: { getState(): Pick<ClientSelectionState, 'syncing' | 'setSelection' | 'setSyncing' | 'markNewSelection'> };
  tasks: { getState(): Pick<TaskState, 'addTask' | 'updateTask'> };
  toasts: ProofingToasts;
  now?: () => Date;
}

/** One synced project: the folder, the project's name, its picked photos and whether the client submitted them (else still picking). */
export interface SyncRow {
  folderId: string;
  projectName: string;
  count: number;
  submitted: boolean;
}

/** How a sync ended: ignored while another runs, failed, or with the rows of the synced projects. */
export type SyncOutcome = { kind: 'ignored' } | { kind: 'failed'; message: string } | { kind: 'synced'; rows: SyncRow[] };

const SEPARATOR = ' · ';

/** `answer` with the sync time. */
function storedSelection(answer: ClientSelectionRecord, syncedAt: Date): ClientSelection {
  return { ...answer, syncedAt: syncedAt.toISOString() };
}

/** Shows the toast that tells what the rows of a finished sync mean, in place of the loading toast `id`. */
export function announceSync(rows: readonly SyncRow[], toasts: ProofingToasts, id: ToastId): void {
  const names = (list: readonly SyncRow[]) => list.map((row) => row.projectName).join(SEPARATOR);
  if (rows.length === 0) {
    toasts.info(strings.t('toast.info.noLinkedProjects'), { id });
    return;
  }
  // Picks count whether the client sent them or is still picking; those still open say so.
  const picked = rows.filter((row) => row.count > 0);
  if (picked.length > 0) {
    const count = picked.reduce((sum, row) => sum + row.count, 0);
    const countText = (row: SyncRow) => (row.submitted ? String(row.count) : strings.t('proofing.inProgressCount', { count: row.count }));
    const summary = strings.t('toast.success.clientSelectionSyncedSummary', {
      projects: strings.t('count.projects', { count: picked.length }),
      photos: strings.t('count.photos', { count }),
    });
    toasts.success(summary, {
      id,
      description: picked.map((row) => `${row.projectName}${SEPARATOR}${countText(row)}`).join(SEPARATOR),
    });
    return;
  }
  const waiting = rows.filter((row) => !row.submitted);
  if (waiting.length > 0) {
    toasts.info(strings.t('toast.info.clientSelectionNotSubmitted'), { id, description: names(waiting) });
    return;
  }
  toasts.info(strings.t('toast.info.clientSelectionAllEmpty'), { id, description: names(rows) });
}

/**
 * Syncs the client picks of every folder linked to a project. A folder
 * whose lookup failed gets no selection (null) and keeps its link; a
 * failure of the sync ends it with an error toast and a failed task. Never
 * rejects; `syncing` is set meanwhile and cleared in every case.
 */
export async function syncClientSelections(deps: SyncDependencies): Promise<SyncOutcome> {
  const now = deps.now ?? (() => new Date());
  const selections = deps.selections.getState();
  if (selections.syncing) return { kind: 'ignored' };

  const toastId = deps.toasts.loading(strings.t('toast.loading.syncSelection'));
  selections.setSyncing(true);
  const tasks = deps.tasks.getState();
  const update = (fields: Parameters<TaskState['updateTask']>[1]) => tasks.updateTask(SYNC_TASK_ID, fields);
  tasks.addTask({ id: SYNC_TASK_ID, kind: 'sync', title: strings.t('task.sync'), status: 'running', processed: 0, total: 0 });

  update({ currentFile: strings.t('task.syncDiscovering') });
  const stop = deps.api.onSyncProgress((event) => update({ processed: event.processed, total: Math.max(1, event.total), currentFile: event.current || undefined }));
  try {
    const folders = await deps.api.sync();
    const rows: SyncRow[] = [];
    const fresh: string[] = [];
    for (const { folderId, project, selection: answer, lookupFailed, newSelection } of folders) {
      if (!lookupFailed) deps.links.getState().linkFolder(folderId, project ? projectLink(project) : null);
      const selection = answer && project ? storedSelection(answer, now()) : null;
      deps.selections.getState().setSelection(folderId, selection);
      if (!selection || !project) continue;
      if (newSelection) {
        deps.selections.getState().markNewSelection(folderId);
        fresh.push(selection.projectName || project.name);
      }
      rows.push({
        folderId,
        projectName: selection.projectName || project.name,
        count: selection.photos.length,
        submitted: selection.submitted === true,
      });
    }

    const done = Math.max(1, folders.length);
    update({ status: 'completed', processed: done, total: done, currentFile: undefined });
    announceSync(rows, deps.toasts, toastId);
    for (const project of fresh) deps.toasts.success(strings.t('toast.success.newSelection', { project }), {});
    return { kind: 'synced', rows };
  } catch (error) {
    const message = failureText(error);
    update({ status: 'failed', error: message });
    deps.toasts.error(message || strings.t('toast.error.syncSelection'), { id: toastId });
    return { kind: 'failed', message };
  } finally {
    stop();
    deps.selections.getState().setSyncing(false);
  }
}
