import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { registerAction } from '../../actions/registry';
import type { Invoke, MenuDescription } from '../../bridge';
import { createStrings } from '../../i18n/setup';
import { createQueryClient } from '../../queries/client';
import { PREFERENCES_KEY, type AppPreferences } from '../../queries/preferences';
import { THEME_STORAGE_KEY, useThemeStore } from '../../stores/theme';
import { fakeServices } from '../../testing/fakeServices';
import { startFrontEnd } from './startup';

function preferences(fields: Partial<AppPreferences> = {}): AppPreferences {
  return { theme: 'system', language: null, auto_advance_after_rating: true, restore_workspace_on_startup: true, ...fields };
}

/** A back end that answers load_preferences with `loaded` (or fails with it when it is an Error). */
function backEnd(loaded: AppPreferences | Error) {
  return vi.fn(async (command: string) => {
    if (command === 'load_preferences') {
      if (loaded instanceof Error) throw 'Failed to load preferences: disk I/O error';
      return loaded;
    }
    if (command === 'cleanup_old_recovery_files') return 0;
    throw `unexpected ${command}`;
  }) as unknown as Invoke;
}

function start(loaded: AppPreferences | Error, services = fakeServices()) {
  const strings = createStrings('en');
  const queryClient = createQueryClient();
  const invoke = backEnd(loaded);
  const stop = startFrontEnd({ invoke, services: () => services, strings, queryClient });
  return { services, strings, queryClient, invoke, stop };
}

/** The labels of the product submenu's first item and of the second submenu. */
function menuLabels(menu: MenuDescription) {
  const first = menu.submenus[0]!.items[0]!;
  return [first.kind === 'action' ? first.label : '', menu.submenus[1]!.label];
}

const sentMenus = (services: ReturnType<typeof fakeServices>) =>
  vi.mocked(services.menu.set).mock.calls.map(([menu]) => menu);

let errors: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  errors = vi.spyOn(console, 'error').mockImplementation(() => {});
  useThemeStore.setState({ theme: 'system' });
});
afterEach(() => {
  errors.mockRestore();
  vi.useRealTimers();
});

describe('start-up', () => {
  it('applies the saved language, then builds the menu in it, and seeds the read cache', async () => {
    const { services, strings, queryClient, stop } = start(preferences({ language: 'zh' }));
    await vi.waitFor(() => expect(services.menu.set).toHaveBeenCalled());
    expect(strings.language).toBe('zh');
    expect(sentMenus(services).map(menuLabels)).toEqual([['导入文件夹', '编辑']]);
    expect(queryClient.getQueryData(PREFERENCES_KEY)).toEqual(preferences({ language: 'zh' }));
    expect(services.os.locale).not.toHaveBeenCalled();
    stop();
  });

  it('replaces the stored theme with the saved one, leaving "ui-theme" as the user chose', async () => {
    localStorage.setItem(THEME_STORAGE_KEY, 'light');
    useThemeStore.setState({ theme: 'light' });
    const { services, stop } = start(preferences({ theme: 'dark' }));
    await vi.waitFor(() => expect(services.menu.set).toHaveBeenCalled());
    expect(useThemeStore.getState().theme).toBe('dark');
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe('light');
    stop();
  });

  it.each([
    ['the system locale when no preferences load', new Error('x'), 'zh-TW', 'zh'],
    ['the system locale when no language is saved', preferences(), 'zh-CN', 'zh'],
    ['English for a locale without a language of its own', preferences(), 'fr-FR', 'en'],
  ])('uses %s', async (_, loaded, locale, language) => {
    const services = fakeServices();
    vi.mocked(services.os.locale).mockResolvedValue(locale);
    const { strings, stop } = start(loaded, services);
    await vi.waitFor(() => expect(services.menu.set).toHaveBeenCalled());
    expect(strings.language).toBe(language);
    stop();
  });

  it('keeps the stored theme and goes on in English when nothing can be read', async () => {
    useThemeStore.setState({ theme: 'light' });
    const services = fakeServices();
    vi.mocked(services.os.locale).mockRejectedValue(new Error('no locale'));
    const { strings, invoke, stop } = start(new Error('x'), services);
    await vi.waitFor(() => expect(services.menu.set).toHaveBeenCalled());
    expect(strings.language).toBe('en');
    expect(useThemeStore.getState().theme).toBe('light');
    expect(invoke).toHaveBeenCalledWith('cleanup_old_recovery_files');
    expect(errors).toHaveBeenCalledWith('Cannot load the preferences:', 'Failed to load preferences: disk I/O error');
    stop();
  });

  it('rebuilds the menu in the new language on every change', async () => {
    const { services, strings, stop } = start(preferences({ language: 'en' }));
    await vi.waitFor(() => expect(services.menu.set).toHaveBeenCalledTimes(1));
    await strings.changeLanguage('zh');
    await strings.changeLanguage('en');
    await vi.waitFor(() => expect(services.menu.set).toHaveBeenCalledTimes(3));
    expect(sentMenus(services).map(menuLabels)).toEqual([
      ['Import Folder', 'Edit'],
      ['导入文件夹', '编辑'],
      ['Import Folder', 'Edit'],
    ]);
    stop();
    await strings.changeLanguage('zh');
    expect(services.menu.set).toHaveBeenCalledTimes(3);
  });

  it('logs a menu that cannot be built and goes on', async () => {
    const services = fakeServices();
    vi.mocked(services.menu.set).mockRejectedValue(new Error('no menu bar'));
    const { strings, stop } = start(preferences({ language: 'zh' }), services);
    await vi.waitFor(() =>
      expect(errors).toHaveBeenCalledWith('Cannot build the application menu:', new Error('no menu bar')),
    );
    expect(strings.language).toBe('zh');
    stop();
  });

  it('logs a failed clean-up of recovery files only', async () => {
    const invoke = vi.fn(async (command: string) => {
      if (command === 'cleanup_old_recovery_files') throw { type: 'IoError', message: 'denied' };
      return preferences();
    }) as unknown as Invoke;
    const services = fakeServices();
    const stop = startFrontEnd({
      invoke,
      services: () => services,
      strings: createStrings('en'),
      queryClient: createQueryClient(),
    });
    await vi.waitFor(() => expect(services.menu.set).toHaveBeenCalled());
    expect(errors).toHaveBeenCalledWith('Cannot remove old recovery files:', { type: 'IoError', message: 'denied' });
    stop();
  });

  it('uses the desktop services the shell provides after the page started', async () => {
    const early = fakeServices();
    const late = fakeServices();
    let current = early;
    const stop = startFrontEnd({
      invoke: backEnd(preferences()),
      services: () => current,
      strings: createStrings('en'),
      queryClient: createQueryClient(),
    });
    current = late;
    await vi.waitFor(() => expect(late.menu.set).toHaveBeenCalled());
    expect(early.menu.set).not.toHaveBeenCalled();
    stop();
  });

  it('runs the registered action of an activated menu item', async () => {
    const run = vi.fn();
    const remove = registerAction({ id: 'test.menuItem', run });
    const { services, stop } = start(preferences());
    await vi.waitFor(() => expect(services.menu.onAction).toHaveBeenCalled());
    services.activateMenuItem('test.menuItem');
    expect(run).toHaveBeenCalledTimes(1);
    stop();
    services.activateMenuItem('test.menuItem');
    expect(run).toHaveBeenCalledTimes(1);
    remove();
  });

  it('checks for updates 5000 ms after start, and not at all when stopped before', async () => {
    vi.useFakeTimers();
    const first = start(preferences());
    await vi.advanceTimersByTimeAsync(4999);
    expect(first.services.updater.check).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(first.services.updater.check).toHaveBeenCalledTimes(1);
    first.stop();

    const second = start(preferences());
    await vi.advanceTimersByTimeAsync(1000);
    second.stop();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(second.services.updater.check).not.toHaveBeenCalled();
  });
});
