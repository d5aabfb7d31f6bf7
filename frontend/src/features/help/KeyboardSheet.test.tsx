import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { setServices } from '../../bridge';
import { unavailableServices } from '../../bridge/services-unavailable';
import { DEFAULT_BINDINGS, SHORTCUTS_KEY } from '../../queries/shortcuts';
import { UI_START, useUiStore } from '../../stores/ui';
import { fakeServices } from '../../testing/fakeServices';
import { renderWithProviders } from '../../testing/render';
import { KeyboardSheet } from './KeyboardSheet';

let client: QueryClient;

function show() {
  renderWithProviders(
    <QueryClientProvider client={client}>
      <KeyboardSheet />
    </QueryClientProvider>,
  );
  act(() => useUiStore.getState().setShortcutSheetOpen(true));
  return screen.getByTestId('keyboard-sheet');
}

const keysOf = (command: string) =>
  [...document.querySelectorAll(`[data-command="${command}"] kbd`)].map((key) => key.textContent);

beforeEach(() => {
  setServices(fakeServices());
  useUiStore.setState(UI_START);
  client = new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: Infinity } } });
});
afterEach(() => setServices(unavailableServices));

describe('the keyboard sheet', () => {
  it('shows every enabled binding, grouped as the shortcut editor groups them', async () => {
    client.setQueryData(SHORTCUTS_KEY, [
      ...DEFAULT_BINDINGS.map((binding) => (binding.id === 'nav.next.d' ? { ...binding, enabled: false } : binding)),
      { ...DEFAULT_BINDINGS.find((binding) => binding.id === 'rating.keep.1')!, id: 'rating.keep.user-1', key: 'k', code: 'KeyK', sort_order: 3 },
    ]);
    const sheet = show();
    await screen.findByText('Ctrl+K');
    expect(within(sheet).getAllByTestId('keyboard-sheet-group').map((group) => group.querySelector('h3')!.textContent)).toEqual([
      'Culling',
      'Navigation',
      'Panels & View',
    ]);
    expect(keysOf('rating.keep')).toEqual(['1', 'F', 'Space', 'K']);
    expect(keysOf('nav.next')).toEqual(['→']);
    expect(keysOf('rating.redo')).toEqual(['Ctrl+Shift+Z', 'Ctrl+Y']);
    expect(keysOf('app.shortcutSheet')).toEqual(['?']);
    // Every enabled binding is on the sheet once.
    expect(sheet.querySelectorAll('kbd')).toHaveLength(DEFAULT_BINDINGS.length);
  });

  it('closes on Escape', () => {
    client.setQueryData(SHORTCUTS_KEY, DEFAULT_BINDINGS);
    const sheet = show();
    act(() => {
      sheet.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    });
    expect(useUiStore.getState().shortcutSheetOpen).toBe(false);
  });
});
