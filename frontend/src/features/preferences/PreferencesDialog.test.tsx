import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke, setServices } from '../../bridge';
import { unavailableServices } from '../../bridge/services-unavailable';
import { toast } from '../../components/toast';
import { FOLDERS_KEY } from '../../queries/culling';
import { PREFERENCES_KEY, type AppPreferences } from '../../queries/preferences';
import type { LibraryFolder } from '../../records/library';
import { useCullingStore } from '../../stores/culling';
import { useThemeStore } from '../../stores/theme';
import { UI_START, useUiStore } from '../../stores/ui';
import { fakeServices, type FakeServices } from '../../testing/fakeServices';
import { renderWithProviders } from '../../testing/render';
import { answerCommands, type Answers } from '../../testing/scriptedCommands';
import { writeFolderSidecars } from '../library/writeFolderSidecars';
import { PreferencesDialog } from './PreferencesDialog';
import { usePreferencesSection } from './sections';
import { DEFAULT_BINDINGS, SHORTCUTS_KEY, type ShortcutBinding } from './shortcuts/bindings';

vi.mock('../../bridge', async (original) => ({ ...(await original<object>()), invoke: vi.fn() }));
vi.mock('../../components/toast', () => ({ toast: { success: vi.fn(), error: vi.fn() } }));
vi.mock('../library/writeFolderSidecars', () => ({ writeFolderSidecars: vi.fn() }));

const SAVED: AppPreferences = {
  theme: 'dark',
  language: 'en',
  auto_advance_after_rating: true,
  restore_workspace_on_startup: false,
};

let services: FakeServices;
let client: QueryClient;
let answers: Answers;
const sent = () => vi.mocked(invoke).mock.calls.map(([command, args]) => [command, args]);
/** What was sent besides the storage section's reads of the cache size. */
const sentBesidesSize = () => sent().filter(([command]) => command !== 'get_preview_cache_size');

function show(section: 'appearance' | 'shortcuts' | 'culling' | 'storage') {
  usePreferencesSection.setState({ section });
  useUiStore.setState({ preferencesOpen: true });
  const view = renderWithProviders(
    <QueryClientProvider client={client}>
      <PreferencesDialog />
    </QueryClientProvider>,
  );
  return view;
}

beforeEach(() => {
  services = fakeServices();
  setServices(services);
  useUiStore.setState(UI_START);
  useThemeStore.setState({ theme: 'dark' });
  client = new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: Infinity }, mutations: { retry: false } } });
  client.setQueryData(PREFERENCES_KEY, SAVED);
  client.setQueryData(SHORTCUTS_KEY, DEFAULT_BINDINGS.map((binding) => ({ ...binding })));
  answers = {};
  answerCommands(vi.mocked(invoke), answers);
  vi.mocked(toast.success).mockReset();
  vi.mocked(toast.error).mockReset();
});
afterEach(() => setServices(unavailableServices));

describe('the preferences dialog', () => {
  it('names the selected section in the breadcrumb and switches sections from the list', () => {
    show('appearance');
    fireEvent.click(screen.getByRole('button', { name: 'Culling Behavior' }));
    expect(screen.getByTestId('preferences-breadcrumb').textContent).toBe('Culling Behavior');
    expect(screen.getByRole('switch', { name: 'Auto-advance after rating' })).toBeTruthy();
  });

  it('saves the whole record with one field changed and caches what was sent', async () => {
    answers.save_preferences = () => null;
    show('culling');
    fireEvent.click(screen.getByRole('switch', { name: 'Restore workspace on startup' }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('Preferences saved'));
    expect(sent()).toEqual([['save_preferences', { preferences: { ...SAVED, restore_workspace_on_startup: true } }]]);
    expect(client.getQueryData(PREFERENCES_KEY)).toEqual({ ...SAVED, restore_workspace_on_startup: true });
  });

  it('keeps the cached record and tells the error when a save fails', async () => {
    answers.save_preferences = () => {
      throw 'Failed to write preferences: disk full';
    };
    show('appearance');
    fireEvent.change(screen.getByLabelText('Color Theme'), { target: { value: 'light' } });
    await waitFor(() =>
      expect(toast.error).toHaveBeenCalledWith('Failed to save preferences', {
        description: 'Failed to write preferences: disk full',
      }),
    );
    expect(useThemeStore.getState().theme).toBe('light');
    expect(client.getQueryData(PREFERENCES_KEY)).toEqual(SAVED);
  });

  it('sends nothing while the record has not loaded, and shows both switches on and disabled', () => {
    client.removeQueries({ queryKey: PREFERENCES_KEY });
    answers.load_preferences = () => new Promise(() => {});
    show('culling');
    for (const name of ['Auto-advance after rating', 'Restore workspace on startup']) {
      const control = screen.getByRole('switch', { name }) as HTMLButtonElement;
      expect([control.disabled, control.getAttribute('aria-checked')]).toEqual([true, 'true']);
    }
  });

  it('on "System Default" follows a Chinese system and saves no language', async () => {
    vi.mocked(services.os.locale).mockResolvedValue('zh-CN');
    answers.save_preferences = () => null;
    const { strings } = show('appearance');
    fireEvent.change(screen.getByLabelText('Language'), { target: { value: 'system' } });
    await waitFor(() => expect(toast.success).toHaveBeenCalled());
    expect(strings.language).toBe('zh');
    expect(sent()).toEqual([['save_preferences', { preferences: { ...SAVED, language: null } }]]);
  });
});

describe('the RAW+JPEG pair settings', () => {
  it('shows a pair as one photo by default and reads the lists again once the change is stored', async () => {
    answers.save_preferences = () => null;
    client.setQueryData(['assets', 'list', 'f1', 'all'], []);
    client.setQueryData(FOLDERS_KEY, []);
    show('culling');
    const control = screen.getByRole('switch', { name: 'Show RAW+JPEG as one photo' });
    expect(control.getAttribute('aria-checked')).toBe('true');
    fireEvent.click(control);
    await waitFor(() => expect(client.getQueryState(['assets', 'list', 'f1', 'all'])?.isInvalidated).toBe(true));
    expect(client.getQueryState(FOLDERS_KEY)?.isInvalidated).toBe(true);
    expect(sent()).toEqual([['save_preferences', { preferences: { ...SAVED, pairs_as_one: false } }]]);
  });

  it('keeps the lists when the change is refused', async () => {
    answers.save_preferences = () => {
      throw 'Failed to write preferences: disk full';
    };
    client.setQueryData(['assets', 'list', 'f1', 'all'], []);
    show('culling');
    fireEvent.click(screen.getByRole('switch', { name: 'Show RAW+JPEG as one photo' }));
    await waitFor(() => expect(toast.error).toHaveBeenCalled());
    expect(client.getQueryState(['assets', 'list', 'f1', 'all'])?.isInvalidated).toBe(false);
  });

  it('saves which files of a kept pair the export copies', async () => {
    answers.save_preferences = () => null;
    show('culling');
    const choice = screen.getByLabelText('Export of kept pairs') as HTMLSelectElement;
    expect([...choice.options].map((option) => [option.value, option.text])).toEqual([
      ['both', 'Both files'],
      ['raw', 'RAW only'],
      ['jpeg', 'JPEG only'],
    ]);
    fireEvent.change(choice, { target: { value: 'raw' } });
    await waitFor(() => expect(toast.success).toHaveBeenCalled());
    expect(sent()).toEqual([['save_preferences', { preferences: { ...SAVED, pair_export: 'raw' } }]]);
  });
});

describe('switching XMP sidecars on', () => {
  const folder = (id: string, processedCount: number): LibraryFolder => ({
    id,
    rootPath: `/photos/${id}`,
    displayName: `Shoot ${id}`,
    scanStatus: 'ready',
    totalCount: 40,
    processedCount,
    rawCount: 40,
    jpegCount: 0,
    createdAt: 't',
    updatedAt: 't',
  });
  beforeEach(() => {
    answers.save_preferences = () => null;
    vi.mocked(writeFolderSidecars).mockReset();
    client.setQueryData(FOLDERS_KEY, [folder('f1', 12), folder('f2', 0)]);
  });
  const switchOn = () => fireEvent.click(screen.getByRole('switch', { name: 'Write ratings to XMP sidecars' }));

  it.each([
    { open: 'f1', offer: '12 photos in Shoot f1 are already rated: write their ratings to XMP sidecars now?' },
    { open: 'f2', offer: null },
    { open: null, offer: null },
  ])('with folder $open open offers $offer', async ({ open, offer }) => {
    useCullingStore.setState({ activeFolderId: open });
    show('culling');
    switchOn();
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('Preferences saved'));
    expect(screen.queryByTestId('sidecar-offer')?.querySelector('p')?.textContent ?? null).toBe(offer);
  });

  it('offers the same when JPEG sidecars are switched on', async () => {
    client.setQueryData(PREFERENCES_KEY, {
      ...SAVED,
      xmp_sidecars: { enabled: true, include_jpeg: false, keep_stars: 1, maybe_label: 'Yellow' },
    });
    useCullingStore.setState({ activeFolderId: 'f1' });
    show('culling');
    fireEvent.click(screen.getByRole('switch', { name: 'Sidecars for JPEG-only photos' }));
    expect(await screen.findByTestId('sidecar-offer')).toBeTruthy();
  });

  it('writes the open folder\'s sidecars when the offer is taken, and nothing when it is put off', async () => {
    useCullingStore.setState({ activeFolderId: 'f1' });
    show('culling');
    switchOn();
    fireEvent.click(await screen.findByRole('button', { name: 'Not now' }));
    expect(screen.queryByTestId('sidecar-offer')).toBeNull();
    expect(writeFolderSidecars).not.toHaveBeenCalled();

    const enabled = () => client.getQueryData<AppPreferences>(PREFERENCES_KEY)?.xmp_sidecars?.enabled;
    await waitFor(() => expect(enabled()).toBe(true));
    switchOn(); // off
    await waitFor(() => expect(enabled()).toBe(false));
    switchOn(); // on again
    fireEvent.click(await screen.findByRole('button', { name: 'Write sidecars' }));
    expect(vi.mocked(writeFolderSidecars).mock.calls.map(([id]) => id)).toEqual(['f1']);
    expect(screen.queryByTestId('sidecar-offer')).toBeNull();
  });
});

describe('the storage section', () => {
  it('reveals the data directory that the back end names', async () => {
    answers.get_app_data_path = () => '/data/loupewise';
    answers.reveal_in_file_manager = () => {
      throw 'no file manager';
    };
    show('storage');
    fireEvent.click(screen.getByRole('button', { name: 'Open Data Directory' }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('Failed to open folder', { description: 'no file manager' }));
    expect(sentBesidesSize()).toEqual([
      ['get_app_data_path', undefined],
      ['reveal_in_file_manager', { path: '/data/loupewise' }],
    ]);
  });

  it('shows the cache size and clears the cache only when the question is answered yes', async () => {
    let bytes = 2_621_440;
    answers.get_preview_cache_size = () => bytes;
    answers.clear_preview_cache = () => {
      bytes = 0;
      return 3;
    };
    show('storage');
    await waitFor(() => expect(screen.getByTestId('cache-size').textContent).toBe('Now 2.5 MB'));
    fireEvent.click(screen.getByRole('button', { name: 'Clear Rebuildable Cache' }));
    const clear = screen.getByRole('button', { name: 'Clear Rebuildable Cache' }) as HTMLButtonElement;
    await waitFor(() => expect(services.dialog.confirm).toHaveBeenCalledTimes(1));
    // The button stays disabled until the "no" has been taken in.
    await waitFor(() => expect(clear.disabled).toBe(false));
    expect(sentBesidesSize()).toEqual([]);

    vi.mocked(services.dialog.confirm).mockResolvedValueOnce(true);
    fireEvent.click(clear);
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('Cleared 3 cache files'));
    expect(sentBesidesSize()).toEqual([['clear_preview_cache', undefined]]);
    await waitFor(() => expect(screen.getByTestId('cache-size').textContent).toBe('Now 0 B'));
  });

  it('shows the "possibly blurry" threshold (35 when none was saved) and saves a new one', async () => {
    answers.save_preferences = () => null;
    show('culling');
    const threshold = screen.getByRole('combobox', { name: 'Possibly blurry below' }) as HTMLSelectElement;
    expect(threshold.value).toBe('35');
    fireEvent.change(threshold, { target: { value: '50' } });
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('Preferences saved'));
    expect(sent()).toEqual([['save_preferences', { preferences: { ...SAVED, blurry_below: 50 } }]]);
  });

  it('shows the cache limit (10 GB when none was saved) and saves a new one', async () => {
    answers.save_preferences = () => null;
    show('storage');
    const limit = screen.getByRole('combobox', { name: 'Cache Limit' }) as HTMLSelectElement;
    expect(limit.value).toBe(String(10e9));
    expect([...limit.options].map((option) => option.textContent)).toEqual(['1 GB', '2 GB', '5 GB', '10 GB', '20 GB', '50 GB', '100 GB']);
    fireEvent.change(limit, { target: { value: String(20e9) } });
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('Preferences saved'));
    expect(sentBesidesSize()).toEqual([['save_preferences', { preferences: { ...SAVED, preview_cache_limit_bytes: 20e9 } }]]);
  });

  it('leaves the size out when it cannot be read', async () => {
    answers.get_preview_cache_size = () => {
      throw 'App data dir error: no home';
    };
    show('storage');
    await waitFor(() => expect(sent()).toEqual([['get_preview_cache_size', undefined]]));
    expect(screen.queryByTestId('cache-size')).toBeNull();
  });

  it('keeps the clear and backup buttons disabled while either runs', async () => {
    let finish: (count: number) => void = () => {};
    answers.clear_preview_cache = () => new Promise((resolve) => (finish = resolve));
    vi.mocked(services.dialog.confirm).mockResolvedValueOnce(true);
    show('storage');
    const clear = screen.getByRole('button', { name: 'Clear Rebuildable Cache' }) as HTMLButtonElement;
    const backup = screen.getByRole('button', { name: 'Backup Database' }) as HTMLButtonElement;
    fireEvent.click(clear);
    await waitFor(() => expect(backup.disabled).toBe(true));
    expect(clear.disabled).toBe(true);
    await act(async () => finish(12));
    expect(toast.success).toHaveBeenCalledWith('Cleared 12 cache files');
    expect(backup.disabled).toBe(false);
  });
});

describe('the shortcut editor', () => {
  const chip = (id: string) => document.querySelector<HTMLButtonElement>(`[data-binding-id="${id}"]`)!;
  const row = (command: string) => document.querySelector<HTMLElement>(`[data-command="${command}"]`)!;

  it('shows each command’s enabled bindings in order, muted while they equal the defaults', async () => {
    show('shortcuts');
    const chips = row('rating.keep').querySelectorAll('[data-binding-id]');
    expect([...chips].map((b) => b.textContent)).toEqual(['1', 'F', 'Space']);
    await waitFor(() => expect(chip('app.commandPalette.k').textContent).toBe('Ctrl+K'));
    expect(chip('rating.keep.1').className).toContain('text-ink-muted');
  });

  it('captures Ctrl+K as Ctrl only, saves on release and offers "Reset"', async () => {
    answers.set_shortcut_binding = () => null;
    const controller = vi.fn();
    document.addEventListener('keydown', controller);
    show('shortcuts');
    fireEvent.click(chip('app.commandPalette.k'));
    expect(chip('app.commandPalette.k').textContent).toBe('Press a key...');
    fireEvent.keyDown(window, { key: 'Control', code: 'ControlLeft', ctrlKey: true });
    fireEvent.keyDown(window, { key: 'k', code: 'KeyK', ctrlKey: true });
    fireEvent.keyUp(window, { key: 'k', code: 'KeyK', ctrlKey: true });
    const expected: ShortcutBinding = { ...DEFAULT_BINDINGS[0]!, modifiers_ctrl: true, modifiers_meta: false };
    await waitFor(() => expect(sent()).toEqual([['set_shortcut_binding', { binding: expected }]]));
    await waitFor(() => expect(within(row('app.commandPalette')).getByRole('button', { name: 'Reset' })).toBeTruthy());
    expect(client.getQueryData<ShortcutBinding[]>(SHORTCUTS_KEY)![0]).toEqual(expected);
    expect(chip('app.commandPalette.k').className).not.toContain('text-ink-muted');
    expect(controller).not.toHaveBeenCalled();
    document.removeEventListener('keydown', controller);
  });

  it('cancels on Escape without closing the dialog or reaching other handlers', () => {
    const controller = vi.fn();
    document.addEventListener('keydown', controller);
    show('shortcuts');
    fireEvent.click(chip('nav.next.d'));
    fireEvent.keyDown(window, { key: 'Shift', code: 'ShiftLeft', shiftKey: true });
    fireEvent.keyUp(window, { key: 'Shift', code: 'ShiftLeft' });
    expect(chip('nav.next.d').textContent).toBe('Press a key...');
    fireEvent.keyDown(window, { key: 'Escape', code: 'Escape' });
    fireEvent.keyUp(window, { key: 'Escape', code: 'Escape' });
    expect(chip('nav.next.d').textContent).toBe('D');
    expect(useUiStore.getState().preferencesOpen).toBe(true);
    expect(controller).not.toHaveBeenCalled();
    expect(invoke).not.toHaveBeenCalled();
    document.removeEventListener('keydown', controller);
  });

  it('starts from the keyboard without the key reaching other handlers, and a blur cancels', () => {
    const controller = vi.fn();
    document.addEventListener('keydown', controller);
    show('shortcuts');
    chip('nav.prev.a').focus();
    fireEvent.keyDown(chip('nav.prev.a'), { key: 'Enter', code: 'Enter' });
    expect(chip('nav.prev.a').textContent).toBe('Press a key...');
    fireEvent.keyDown(window, { key: 'q', code: 'KeyQ' });
    expect(chip('nav.prev.a').textContent).toBe('Q');
    fireEvent.blur(chip('nav.prev.a'));
    fireEvent.keyUp(window, { key: 'q', code: 'KeyQ' });
    expect(chip('nav.prev.a').textContent).toBe('A');
    expect(controller).not.toHaveBeenCalled();
    expect(invoke).not.toHaveBeenCalled();
    document.removeEventListener('keydown', controller);
  });

  it('resets one binding to its built-in record, and all of them to the answered list', async () => {
    const changed = { ...DEFAULT_BINDINGS.find((binding) => binding.id === 'rating.keep.1')!, key: 'q', code: 'KeyQ' };
    client.setQueryData(SHORTCUTS_KEY, [changed]);
    answers.set_shortcut_binding = () => null;
    answers.reset_shortcut_bindings = () => DEFAULT_BINDINGS;
    show('shortcuts');
    fireEvent.click(within(row('rating.keep')).getByRole('button', { name: 'Reset' }));
    await waitFor(() => expect(sent()).toEqual([['set_shortcut_binding', { binding: DEFAULT_BINDINGS.find((binding) => binding.id === 'rating.keep.1') }]]));
    fireEvent.click(screen.getByRole('button', { name: 'Reset all' }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('Shortcuts reset to defaults'));
    expect(client.getQueryData(SHORTCUTS_KEY)).toEqual(DEFAULT_BINDINGS);
  });

  it('applies the Lightroom-style preset as one change, and undoes it as one', async () => {
    client.setQueryData(SHORTCUTS_KEY, [...DEFAULT_BINDINGS]);
    answers.set_shortcut_binding = () => null;
    show('shortcuts');
    fireEvent.click(screen.getByRole('button', { name: 'Lightroom-style' }));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Undo Lightroom-style' })).toBeTruthy());
    expect(within(row('rating.stars3')).getAllByRole('button').map((button) => button.textContent)).toContain('3');
    expect(within(row('rating.keep')).getAllByRole('button').map((button) => button.textContent)).toContain('P');
    const applied = sent().length;
    fireEvent.click(screen.getByRole('button', { name: 'Undo Lightroom-style' }));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Lightroom-style' })).toBeTruthy());
    expect(sent()).toHaveLength(applied * 2);
    const enabled = (client.getQueryData(SHORTCUTS_KEY) as ShortcutBinding[]).filter((binding) => binding.enabled);
    expect(enabled).toEqual(DEFAULT_BINDINGS);
  });

  describe('a combination another command uses', () => {
    function capture(id: string, key: string, code: string) {
      fireEvent.click(chip(id));
      fireEvent.keyDown(window, { key, code });
      fireEvent.keyUp(window, { key, code });
    }

    it('names the command and saves nothing until the user chooses; cancel keeps both', () => {
      show('shortcuts');
      capture('rating.maybe.2', 'ArrowLeft', 'ArrowLeft');
      expect(screen.getByTestId('shortcut-conflict').textContent).toContain('← is already used by “Previous Photo”.');
      fireEvent.click(within(screen.getByTestId('shortcut-conflict')).getByRole('button', { name: 'Cancel' }));
      expect(screen.queryByTestId('shortcut-conflict')).toBeNull();
      expect(chip('rating.maybe.2').textContent).toBe('2');
      expect(chip('nav.prev.left').textContent).toBe('←');
      expect(invoke).not.toHaveBeenCalled();
    });

    it('reassign unbinds the other command first, then saves the new combination', async () => {
      answers.set_shortcut_binding = () => null;
      show('shortcuts');
      capture('rating.maybe.2', 'x', 'KeyX');
      fireEvent.click(screen.getByRole('button', { name: 'Reassign' }));
      const reject = DEFAULT_BINDINGS.find((binding) => binding.id === 'rating.reject.x')!;
      const maybe = DEFAULT_BINDINGS.find((binding) => binding.id === 'rating.maybe.2')!;
      await waitFor(() =>
        expect(sent()).toEqual([
          ['set_shortcut_binding', { binding: { ...reject, enabled: false } }],
          ['set_shortcut_binding', { binding: { ...maybe, key: 'x', code: 'KeyX' } }],
        ]),
      );
      await waitFor(() => expect(chip('rating.maybe.2').textContent).toBe('X'));
      expect(chip('rating.reject.x')).toBeNull();
    });
  });

  it('adds one more key to a command beside the ones it has, and removes a key the user added', async () => {
    answers.set_shortcut_binding = () => null;
    show('shortcuts');
    const add = () => row('rating.maybe').querySelector<HTMLButtonElement>('[data-add-shortcut]')!;
    fireEvent.click(add());
    expect(add().textContent).toBe('Press a key...');
    fireEvent.keyDown(window, { key: 'm', code: 'KeyM' });
    fireEvent.keyUp(window, { key: 'm', code: 'KeyM' });
    const added: ShortcutBinding = {
      ...DEFAULT_BINDINGS.find((binding) => binding.id === 'rating.maybe.2')!,
      id: 'rating.maybe.user-1',
      key: 'm',
      code: 'KeyM',
      sort_order: 1,
    };
    await waitFor(() => expect(sent()).toEqual([['set_shortcut_binding', { binding: added }]]));
    await waitFor(() => expect(chip('rating.maybe.user-1')?.textContent).toBe('M'));
    expect(chip('rating.maybe.2').textContent).toBe('2');
    expect(row('rating.maybe').querySelector('[data-remove-shortcut="rating.maybe.2"]')).toBeNull();

    fireEvent.click(row('rating.maybe').querySelector('[data-remove-shortcut="rating.maybe.user-1"]')!);
    await waitFor(() => expect(chip('rating.maybe.user-1')).toBeNull());
    expect(sent().at(-1)).toEqual(['set_shortcut_binding', { binding: { ...added, enabled: false } }]);
  });

  it('a key added that another command uses asks first, like a changed one', async () => {
    show('shortcuts');
    fireEvent.click(row('rating.maybe').querySelector<HTMLButtonElement>('[data-add-shortcut]')!);
    fireEvent.keyDown(window, { key: 'x', code: 'KeyX' });
    fireEvent.keyUp(window, { key: 'x', code: 'KeyX' });
    expect(await screen.findByTestId('shortcut-conflict')).toBeTruthy();
    expect(sent()).toEqual([]);
  });

  it('tells a failed save and keeps the binding', async () => {
    answers.set_shortcut_binding = () => {
      throw 'database is locked';
    };
    show('shortcuts');
    fireEvent.click(chip('rating.maybe.2'));
    fireEvent.keyDown(window, { key: 'A', code: 'KeyA', shiftKey: true });
    fireEvent.keyUp(window, { key: 'A', code: 'KeyA', shiftKey: true });
    await waitFor(() =>
      expect(toast.error).toHaveBeenCalledWith('Failed to save shortcut', { description: 'database is locked' }),
    );
    expect(chip('rating.maybe.2').textContent).toBe('2');
  });
});
