// Update checks against the shell's updater: from the menu (three fixed
// toasts) and once at start-up (ask, download and install with progress,
// offer a restart). The texts are fixed English, but for the one that says
// the package manager updates an app installed from its package.
import type { ShellServices, UpdateProgress } from '../../bridge';
import { toast } from '../../components/toast';
import { errorText } from '../../lib/errors';
import { strings, type Strings } from '../../i18n/setup';

/** Whether the package manager updates this app (then the updater stays out); false when unknown. */
function packageManaged(services: ShellServices): Promise<boolean> {
  return services.updater.packageManaged().catch((error: unknown) => {
    console.error('Cannot tell how the app was installed:', error);
    return false;
  });
}

/**
 * Checks for an update and tells the outcome in a toast; an app installed
 * from its package is left to the package manager, which the toast says in
 * the language of `table`. Never rejects.
 */
export async function checkForUpdatesFromMenu(services: ShellServices, table: Strings = strings): Promise<void> {
  if (await packageManaged(services)) {
    toast.info(table.t('update.packageManaged'));
    return;
  }
  try {
    const update = await services.updater.check();
    if (update) toast.info(`Update Available: Version ${update.version} is available`);
    else toast.success('Up to Date: You are running the latest version');
  } catch (error) {
    console.error('Update check failed:', error);
    toast.error('Update Check Failed: Could not check for updates');
  }
}

/** The loading toast's text for a download at `progress`. */
export function downloadText(progress: UpdateProgress): string {
  if (progress.total && progress.total > 0) {
    const percent = Math.min(100, Math.floor((progress.downloaded / progress.total) * 100));
    return `Downloading update: ${percent}%`;
  }
  return `Downloading update: ${Math.floor(progress.downloaded / 1024)} KB`;
}

const DOWNLOAD_TOAST = 'update-download';

/**
 * The start-up check (none for an app installed from its package): when an update is available, asks whether to install
 * it; on yes downloads and installs it with a progress toast, then offers a
 * restart. A failed check is only logged; a failed download or install
 * shows an alert with the error. Never rejects.
 */
export async function checkForUpdatesAtStartup(services: ShellServices): Promise<void> {
  if (await packageManaged(services)) return;
  let update;
  try {
    update = await services.updater.check();
  } catch (error) {
    console.error('Update check failed:', error);
    return;
  }
  if (!update) return;
  const install = await services.dialog
    .confirm(`Update available: ${update.version}\n\nWould you like to install this update now?`)
    .catch((error: unknown) => {
      console.error('Cannot ask about the update:', error);
      return false;
    });
  if (!install) return;
  try {
    toast.loading('Downloading update...', { id: DOWNLOAD_TOAST });
    try {
      await services.updater.downloadAndInstall((progress) =>
        toast.loading(downloadText(progress), { id: DOWNLOAD_TOAST }),
      );
    } finally {
      toast.dismiss(DOWNLOAD_TOAST);
    }
  } catch (error) {
    await services.dialog
      .message(`Update failed: There was a problem with the automatic download.\n\n${errorText(error)}`, {
        kind: 'error',
      })
      .catch((alertError: unknown) => console.error('Cannot show the update failure:', alertError));
    return;
  }
  try {
    const restart = await services.dialog.confirm(
      'Update completed successfully!\n\nWould you like to restart the app now to use the new version?',
    );
    if (restart) await services.process.relaunch();
  } catch (error) {
    console.error('Cannot restart after the update:', error);
  }
}
