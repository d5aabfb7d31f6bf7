// The pairing view's commands: matching the two folders, copying the matched
// files, choosing folders and opening the output folder. Each reads and
// writes the pairing store; the desktop services, the command bridge, the
// toasts and the string table come in as `deps` so tests can stand in for them.
import type { Invoke, ShellServices } from '../../bridge';
import { failedCopyToast } from '../../lib/copyFailures';
import { errorText } from '../../lib/errors';
import { usePairingStore, type FolderZone } from '../../stores/pairing';
import { useTaskStore } from '../../stores/tasks';
import { folderProblem, matchedPaths } from './rules';

export interface PairingDeps {
  invoke: Invoke;
  services(): ShellServices;
  toast: {
    success(message: string, options?: { description?: string }): unknown;
    error(message: string, options?: { description?: string }): unknown;
  };
  t(key: string, values?: Record<string, unknown>): string;
}

/** The task the pairing scan shows in the task center. */
export const PAIR_SCAN_TASK = 'pair-scan';

const store = () => usePairingStore.getState();

/** Asks for a folder for `zone` through the titled picker; a chosen folder replaces the zone's path. */
export async function chooseFolder(deps: PairingDeps, zone: FolderZone): Promise<void> {
  const session = store().session;
  let path: string | null;
  try {
    path = await deps.services().dialog.pickFolder(deps.t('pairing.selectDir'));
  } catch (error) {
    deps.toast.error(deps.t('toast.error.generic'), { description: errorText(error) });
    return;
  }
  if (path && store().session === session && store().step === 0) store().setFolder(zone, path);
}

/** Checks the folders, then runs the pairing scan under the "pair-scan" task and shows its result. */
export async function startMatching(deps: PairingDeps): Promise<void> {
  const { rawDir, jpegDir, direction, loading, session } = store();
  if (loading) return;
  const problem = folderProblem(rawDir, jpegDir);
  if (problem) {
    deps.toast.error(deps.t(problem));
    return;
  }
  const tasks = useTaskStore.getState();
  store().setLoading(true);
  tasks.addTask({
    id: PAIR_SCAN_TASK,
    kind: 'scan',
    title: deps.t('pairing.taskScan'),
    status: 'running',
    processed: 0,
    total: 0,
  });
  try {
    const result = await deps.invoke('scan_pair_matches', { rawDir, jpegDir, direction });
    tasks.updateTask(PAIR_SCAN_TASK, { status: 'completed', processed: 1, total: 1 });
    if (store().session === session) store().showScan(result);
  } catch (error) {
    const text = errorText(error);
    tasks.updateTask(PAIR_SCAN_TASK, { status: 'failed', error: text });
    deps.toast.error(deps.t('pairing.toast.scanFailed'), { description: text });
  } finally {
    store().setLoading(false);
  }
}

/** Asks for an output folder and copies every matched file into it; the summary follows on success. */
export async function copyMatched(deps: PairingDeps): Promise<void> {
  const { scanResult, loading, session } = store();
  if (loading || !scanResult || scanResult.matchedCount <= 0) return;
  let targetDir: string | null;
  try {
    targetDir = await deps.services().dialog.pickFolder(deps.t('pairing.selectOutputDir'));
  } catch (error) {
    deps.toast.error(deps.t('pairing.toast.copyFailed'), { description: errorText(error) });
    return;
  }
  if (!targetDir || store().session !== session || store().loading) return;
  store().setLoading(true);
  try {
    const result = await deps.invoke('copy_matched_files', {
      filePaths: matchedPaths(scanResult),
      targetDir,
    });
    if (result.failed > 0) {
      const { title, description } = failedCopyToast({ failed: result.failed, firstError: result.firstError }, deps.t);
      deps.toast.error(title, { description });
    } else if (result.renamed) {
      // Files saved under a "_copy" name are named: they are not where the user will look.
      deps.toast.success(deps.t('pairing.toast.copySuccess', { count: result.copied }), {
        description: deps.t('toast.success.exportRenamed', { count: result.renamed }),
      });
    } else {
      deps.toast.success(deps.t('pairing.toast.copySuccess', { count: result.copied }));
    }
    if (store().session === session) store().showCopy(result);
  } catch (error) {
    deps.toast.error(deps.t('pairing.toast.copyFailed'), { description: errorText(error) });
  } finally {
    store().setLoading(false);
  }
}

/** Shows the output folder in the file manager. */
export async function openOutputFolder(deps: PairingDeps, path: string): Promise<void> {
  try {
    await deps.invoke('reveal_in_file_manager', { path });
  } catch (error) {
    deps.toast.error(deps.t('toast.error.revealFailed'), { description: errorText(error) });
  }
}
