// Finding the local originals of a client's picks and copying the ticked
// ones to a destination folder, with an export task and a toast.
import { strings } from '../../../i18n/setup';
import type { TaskState } from '../../../stores/tasks';
import { failureText } from '../api/errors';
import { failedCopyTask, failedCopyToast } from '../../../lib/copyFailures';
import type { ProofingToasts } from '../toasts';
import type { ExportSelectionResult, SelectionMatchRow } from '../../../records/workflows';
import type { Invoke } from '../../../bridge';
import type { ClientSelection } from '../../../stores/clientSelection';
import { COMMENTS_FILE_NAME, commentRows, csvText } from './commentsCsv';

export type { ExportSelectionResult, SelectionMatchRow };

/** A found row with a file to copy. */
export function exportable(row: SelectionMatchRow): boolean {
  return row.found && !!row.matchedPath;
}

/**
 * The local originals of `fileNames` in the folder, one row per name, and
 * the rows that start ticked (found with a path). A failure gives no rows.
 */
export async function matchClientPicks(
  run: Invoke,
  folderId: string,
  fileNames: readonly string[],
): Promise<{ rows: SelectionMatchRow[]; ticked: Set<number> }> {
  try {
    const rows = await run('match_selection_sources', { folderId, fileNames });
    return { rows, ticked: new Set(rows.flatMap((row, index) => (exportable(row) ? [index] : []))) };
  } catch {
    return { rows: [], ticked: new Set() };
  }
}

export interface ExportDependencies {
  run: Invoke;
  tasks: { getState(): Pick<TaskState, 'addTask' | 'updateTask'> };
  toasts: Pick<ProofingToasts, 'success' | 'error'>;
  now?: () => number;
}

/** True when the clients said more than which photos they picked: comments, names, several people or "not sure" marks. */
export function hasClientNotes(selection: Pick<ClientSelection, 'comments' | 'people'>): boolean {
  const people = selection.people ?? [];
  return (
    (selection.comments?.length ?? 0) > 0 ||
    people.length > 1 ||
    people.some((person) => person.name !== null || person.unsureIds.length > 0)
  );
}

/** `name` inside the folder `dir`. */
function pathIn(dir: string, name: string): string {
  return `${dir.replace(/[/\\]+$/, '')}/${name}`;
}

/**
 * Writes comments.csv into `targetDir`, naming each exported pick by its
 * exported file (`rows` are the match rows of the selection's photos, in
 * order). An existing comments.csv is kept. A failure shows an error toast;
 * the copied files stay.
 */
async function writeComments(
  deps: ExportDependencies,
  selection: ClientSelection,
  rows: readonly SelectionMatchRow[],
  ticked: ReadonlySet<number>,
  targetDir: string,
): Promise<boolean> {
  const exported = new Map(
    selection.photos.flatMap((photo, index) => {
      const row = rows[index];
      return row && ticked.has(index) && exportable(row) && row.matchedFileName ? [[photo.id, row.matchedFileName] as const] : [];
    }),
  );
  const text = csvText(commentRows(selection, (photoId) => exported.get(photoId)));
  try {
    await deps.run('write_text_file', { path: pathIn(targetDir, COMMENTS_FILE_NAME), text });
    return true;
  } catch (error) {
    const reason = failureText(error);
    if (reason === 'FILE_EXISTS') deps.toasts.error(strings.t('export.commentsExists'), {});
    else deps.toasts.error(strings.t('export.commentsFailed'), { description: reason || String(error) });
    return false;
  }
}

/**
 * Copies the matched files of the ticked rows, in list order, into
 * `targetDir`, and, when `selection` carries the clients' comments or
 * people, comments.csv beside them. Resolves true when the copy succeeded
 * (the dialog then closes); a failure shows an error toast and resolves
 * false.
 */
export async function exportClientPicks(
  deps: ExportDependencies,
  rows: readonly SelectionMatchRow[],
  ticked: ReadonlySet<number>,
  targetDir: string,
  selection: ClientSelection | null = null,
): Promise<boolean> {
  const sourcePaths = rows.flatMap((row, index) => (ticked.has(index) && exportable(row) ? [row.matchedPath!] : []));
  const taskId = `export-selection-${(deps.now ?? Date.now)()}`;
  const tasks = deps.tasks.getState();
  tasks.addTask({ id: taskId, kind: 'export', title: strings.t('export.clientSelection'), status: 'running', processed: 0, total: sourcePaths.length });
  try {
    const result = await deps.run('export_selection_sources', { sourcePaths, targetDir });
    if (result.failed) {
      const report = { failed: result.failed, firstError: result.firstError };
      tasks.updateTask(taskId, { processed: result.copied, ...failedCopyTask(report, strings.t) });
      const { title, description } = failedCopyToast(report, strings.t);
      deps.toasts.error(title, { description });
      return false;
    }
    tasks.updateTask(taskId, { status: 'completed', processed: result.copied });
    const renamed = result.renamed ?? 0;
    const commented = selection && hasClientNotes(selection) ? await writeComments(deps, selection, rows, ticked, targetDir) : false;
    const notes = [
      ...(renamed > 0 ? [strings.t('toast.success.exportRenamed', { count: renamed })] : []),
      ...(commented ? [strings.t('export.commentsWritten')] : []),
    ];
    deps.toasts.success(
      strings.t('toast.success.exportComplete', { count: result.copied }),
      notes.length > 0 ? { description: notes.join(' · ') } : {},
    );
    return true;
  } catch (error) {
    const text = failureText(error) || String(error);
    tasks.updateTask(taskId, { status: 'failed', error: text });
    deps.toasts.error(strings.t('toast.error.exportFailed'), { description: text });
    return false;
  }
}
