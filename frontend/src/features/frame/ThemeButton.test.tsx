import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from '../../bridge';
import { toast } from '../../components/toast';
import { PREFERENCES_KEY, type AppPreferences } from '../../queries/preferences';
import { useThemeStore } from '../../stores/theme';
import { renderWithProviders } from '../../testing/render';
import { answerCommands, type Answers } from '../../testing/scriptedCommands';
import { ThemeButton } from './TopBarButtons';

vi.mock('../../bridge', async (original) => ({ ...(await original<object>()), invoke: vi.fn() }));
vi.mock('../../components/toast', () => ({ toast: { success: vi.fn(), error: vi.fn() } }));

const SAVED: AppPreferences = {
  theme: 'dark',
  language: 'zh',
  auto_advance_after_rating: false,
  restore_workspace_on_startup: true,
};

let client: QueryClient;
let answers: Answers;
const sent = () => vi.mocked(invoke).mock.calls.map(([command, args]) => [command, args]);

function draw() {
  renderWithProviders(
    <QueryClientProvider client={client}>
      <ThemeButton />
    </QueryClientProvider>,
  );
  return screen.getByTestId('theme-button');
}

beforeEach(() => {
  useThemeStore.setState({ theme: 'dark' });
  client = new QueryClient({ defaultOptions: { mutations: { retry: false } } });
  answers = {};
  answerCommands(vi.mocked(invoke), answers);
  vi.mocked(toast.success).mockReset();
  vi.mocked(toast.error).mockReset();
});

describe('the top bar theme button', () => {
  it('saves the whole preferences record with the new theme, quietly, and the cache follows', async () => {
    client.setQueryData(PREFERENCES_KEY, SAVED);
    answers.save_preferences = () => null;
    fireEvent.click(draw());
    expect(useThemeStore.getState().theme).toBe('light');
    await waitFor(() => expect(client.getQueryData(PREFERENCES_KEY)).toEqual({ ...SAVED, theme: 'light' }));
    expect(sent()).toEqual([['save_preferences', { preferences: { ...SAVED, theme: 'light' } }]]);
    expect(toast.success).not.toHaveBeenCalled();
  });

  it('says so when saving fails and keeps the cached record; the look still changes', async () => {
    client.setQueryData(PREFERENCES_KEY, SAVED);
    answers.save_preferences = () => {
      throw 'disk full';
    };
    fireEvent.click(draw());
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('Failed to save preferences', { description: 'disk full' }));
    expect(client.getQueryData(PREFERENCES_KEY)).toEqual(SAVED);
    expect(useThemeStore.getState().theme).toBe('light');
  });

  it('sends nothing while the preferences have not loaded', () => {
    fireEvent.click(draw());
    expect(useThemeStore.getState().theme).toBe('light');
    expect(sent()).toEqual([]);
  });
});
