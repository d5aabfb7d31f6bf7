import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { toast } from '../../components/toast';
import { createStrings } from '../../i18n/setup';
import { fakeServices } from '../../testing/fakeServices';
import { checkForUpdatesAtStartup, checkForUpdatesFromMenu, downloadText } from './updates';

let errors: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  errors = vi.spyOn(console, 'error').mockImplementation(() => {});
  for (const tone of ['success', 'info', 'error', 'loading', 'dismiss'] as const) vi.spyOn(toast, tone);
});
afterEach(() => vi.restoreAllMocks());

const UPDATE = { version: '0.2.0', notes: null };

describe('the update check from the menu', () => {
  it.each([
    ['an available update', () => Promise.resolve(UPDATE), 'info', 'Update Available: Version 0.2.0 is available'],
    ['no update', () => Promise.resolve(null), 'success', 'Up to Date: You are running the latest version'],
    ['a failed check', () => Promise.reject(new Error('offline')), 'error', 'Update Check Failed: Could not check for updates'],
  ] as const)('tells %s in a toast', async (_, check, tone, text) => {
    const services = fakeServices();
    vi.mocked(services.updater.check).mockImplementation(check);
    await checkForUpdatesFromMenu(services);
    expect(toast[tone]).toHaveBeenCalledWith(text);
    expect(services.updater.downloadAndInstall).not.toHaveBeenCalled();
  });
});

describe('the update check at start-up', () => {
  function withUpdate() {
    const services = fakeServices();
    vi.mocked(services.updater.check).mockResolvedValue(UPDATE);
    return services;
  }

  it('asks, downloads and installs with progress, then restarts when the user agrees', async () => {
    const services = withUpdate();
    vi.mocked(services.dialog.confirm).mockResolvedValue(true);
    vi.mocked(services.updater.downloadAndInstall).mockImplementation(async (onProgress) => {
      onProgress({ downloaded: 512, total: 1024 });
    });
    await checkForUpdatesAtStartup(services);
    expect(vi.mocked(services.dialog.confirm).mock.calls.map(([message]) => message)).toEqual([
      'Update available: 0.2.0\n\nWould you like to install this update now?',
      'Update completed successfully!\n\nWould you like to restart the app now to use the new version?',
    ]);
    expect(toast.loading).toHaveBeenCalledWith('Downloading update: 50%', { id: 'update-download' });
    expect(toast.dismiss).toHaveBeenCalledWith('update-download');
    expect(services.process.relaunch).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['declines the install', [false]],
    ['declines the restart', [true, false]],
  ])('changes nothing more when the user %s', async (_, answers) => {
    const services = withUpdate();
    for (const answer of answers) vi.mocked(services.dialog.confirm).mockResolvedValueOnce(answer);
    await checkForUpdatesAtStartup(services);
    expect(services.updater.downloadAndInstall).toHaveBeenCalledTimes(answers[0] ? 1 : 0);
    expect(services.process.relaunch).not.toHaveBeenCalled();
  });

  it('shows the failure with its error text and offers no restart when the download fails', async () => {
    const services = withUpdate();
    vi.mocked(services.dialog.confirm).mockResolvedValue(true);
    vi.mocked(services.updater.downloadAndInstall).mockRejectedValue(new Error('Signature verification failed'));
    await checkForUpdatesAtStartup(services);
    expect(services.dialog.message).toHaveBeenCalledWith(
      'Update failed: There was a problem with the automatic download.\n\nSignature verification failed',
      { kind: 'error' },
    );
    expect(services.dialog.confirm).toHaveBeenCalledTimes(1);
    expect(toast.dismiss).toHaveBeenCalledWith('update-download');
    expect(services.process.relaunch).not.toHaveBeenCalled();
  });

  it.each([
    ['no update', () => Promise.resolve(null)],
    ['a failed check', () => Promise.reject('Update endpoint not configured')],
  ])('asks nothing after %s', async (_, check) => {
    const services = fakeServices();
    vi.mocked(services.updater.check).mockImplementation(check);
    await checkForUpdatesAtStartup(services);
    expect(services.dialog.confirm).not.toHaveBeenCalled();
    expect(services.dialog.message).not.toHaveBeenCalled();
    expect(toast.error).not.toHaveBeenCalled();
  });

  it('logs a failed check', async () => {
    const services = fakeServices();
    vi.mocked(services.updater.check).mockRejectedValue('Update endpoint not configured');
    await checkForUpdatesAtStartup(services);
    expect(errors).toHaveBeenCalledWith('Update check failed:', 'Update endpoint not configured');
  });
});

describe('downloadText', () => {
  it.each([
    [{ downloaded: 0, total: 2048 }, 'Downloading update: 0%'],
    [{ downloaded: 2047, total: 2048 }, 'Downloading update: 99%'],
    [{ downloaded: 3072, total: null }, 'Downloading update: 3 KB'],
    [{ downloaded: 3072, total: 0 }, 'Downloading update: 3 KB'],
  ])('%o → %s', (progress, text) => {
    expect(downloadText(progress)).toBe(text);
  });
});

describe('an app installed from its package', () => {
  function packaged() {
    const services = fakeServices();
    vi.mocked(services.updater.packageManaged).mockResolvedValue(true);
    vi.mocked(services.updater.check).mockResolvedValue(UPDATE);
    return services;
  }

  it.each([
    ['en', 'Loupewise was installed from a package: your package manager keeps it up to date.'],
    ['zh', 'Loupewise 是通过软件包安装的：由系统的软件包管理器负责更新。'],
  ] as const)('says from the menu that the package manager updates it (%s)', async (language, text) => {
    const services = packaged();
    await checkForUpdatesFromMenu(services, createStrings(language));
    expect(toast.info).toHaveBeenCalledWith(text);
    expect(services.updater.check).not.toHaveBeenCalled();
  });

  it('checks nothing at start-up', async () => {
    const services = packaged();
    await checkForUpdatesAtStartup(services);
    expect(services.updater.check).not.toHaveBeenCalled();
    expect(services.dialog.confirm).not.toHaveBeenCalled();
  });

  it('checks as before when the shell cannot tell how it was installed', async () => {
    const services = fakeServices();
    vi.mocked(services.updater.packageManaged).mockRejectedValue(new Error('old shell'));
    await checkForUpdatesFromMenu(services);
    expect(toast.success).toHaveBeenCalledWith('Up to Date: You are running the latest version');
  });
});
