import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { PALETTE_ENTRIES, SHORTCUT_GROUPS } from '../../actions/catalogue';
import { setServices } from '../../bridge';
import { unavailableServices } from '../../bridge/services-unavailable';
import { DEFAULT_BINDINGS, SHORTCUTS_KEY } from '../../queries/shortcuts';
import { fakeServices } from '../../testing/fakeServices';
import { UI_START, useUiStore } from '../../stores/ui';
import { renderWithProviders } from '../../testing/render';
import { registerFrameActions } from '../frame/actions';
import { CommandPalette } from './CommandPalette';

let unregister: () => void;
beforeAll(() => {
  Element.prototype.scrollIntoView ??= function scrollIntoView() {};
});
beforeEach(() => {
  useUiStore.setState({ ...UI_START, commandPaletteOpen: true });
  unregister = registerFrameActions();
});
afterEach(() => {
  unregister();
  setServices(unavailableServices);
});

const input = () => screen.getByPlaceholderText('Type a command or search...') as HTMLInputElement;
const shown = () => screen.queryAllByRole('option').map((option) => within(option).getByTestId('palette-label').textContent);
const keysOf = (label: string) => {
  const option = screen.getAllByRole('option').find((candidate) => within(candidate).queryByText(label));
  return option ? (within(option).queryByTestId('palette-keys')?.textContent ?? null) : undefined;
};

describe('the command palette', () => {
  it('lists every action under its group until text is typed', () => {
    renderWithProviders(<CommandPalette />);
    expect(shown()).toEqual([
      'Open Preferences',
      'Check for Updates...',
      'About Loupewise',
      'Toggle Left Dock',
      'Toggle Right Panel',
      'Next Photo',
      'Previous Photo',
      'First Photo',
      'Last Photo',
      'Ten Photos Forward',
      'Ten Photos Back',
      'Next Folder',
      'Previous Folder',
      'Next Burst',
      'Previous Burst',
      'Keep',
      'Maybe',
      'Reject',
      'Clear Rating',
      'No Stars',
      '1 Star',
      '2 Stars',
      '3 Stars',
      '4 Stars',
      '5 Stars',
      'Red Label',
      'Yellow Label',
      'Green Label',
      'Blue Label',
      'Purple Label',
      'No Label',
      'Undo Rating',
      'Redo Rating',
      'Keep This, Reject the Rest',
      'Show All Photos',
      'Show Keeps',
      'Show Maybes',
      'Show Rejects',
      'Show Unrated Photos',
      'Show Client Picks',
      'Show Any Stars',
      'Show 1 Star or More',
      'Show 2 Stars or More',
      'Show 3 Stars or More',
      'Show 4 Stars or More',
      'Show 5 Stars',
      'Show Exactly 1 Star',
      'Show Exactly 2 Stars',
      'Show Exactly 3 Stars',
      'Show Exactly 4 Stars',
      'Show Exactly 5 Stars',
      'Show Any Label',
      'Show Red Label (On/Off)',
      'Show Yellow Label (On/Off)',
      'Show Green Label (On/Off)',
      'Show Blue Label (On/Off)',
      'Show Purple Label (On/Off)',
      'Show No Label (On/Off)',
      'Show Possibly Blurry Photos (On/Off)',
      'Import Folder',
      'Ingest from card…',
      'Rescan folder',
      'Export keeps',
      'Export client picks',
      'Upload to website',
      'Sync client selections',
      'Write XMP sidecars for this folder',
      'Camera clocks…',
      'Quit',
      'Grid View',
      'Sort by File Name',
      'Sort by Capture Time',
      'Sort by Sharpness',
      'Detail View',
      'Exit Detail View',
      'Lock Zoom',
      'Compare',
      'Next Compare Pane',
      'Previous Compare Pane',
      'Lock Reference Pane',
      'Make Active Photo the Reference',
      'Sync Zoom in Compare',
      'Expand or Collapse Stack',
      'Compare This Burst',
      'Focus Overlay',
      'Clipping Overlay',
      'Keyboard Shortcuts',
      'Pin Top Menu',
    ]);
    expect(screen.getAllByRole('group').map((group) => group.parentElement!.firstChild!.textContent)).toEqual([
      'Settings',
      'Navigation',
      'Culling',
      'Library',
      'Panels & View',
    ]);
  });

  it('offers every command of the shortcut editor except opening itself', () => {
    const offered = new Set(PALETTE_ENTRIES.map((entry) => entry.action));
    const missing = SHORTCUT_GROUPS.flatMap((group) => group.actions.map((action) => action.id)).filter(
      (command) => !offered.has(command),
    );
    expect(missing).toEqual(['app.commandPalette']);
  });

  it.each([
    ['Open Preferences', 'Ctrl+,'],
    ['Keep', '1 / F / Space'],
    ['Undo Rating', 'Ctrl+Z'],
    ['Redo Rating', 'Ctrl+Shift+Z / Ctrl+Y'],
    ['Show Unrated Photos', 'Alt+5'],
    ['Keyboard Shortcuts', '?'],
    ['First Photo', 'Home'],
    ['Ten Photos Back', 'PageUp'],
    ['Toggle Right Panel', 'I'],
    ['Exit Detail View', 'Esc'],
    ['Compare', 'C'],
    ['Previous Compare Pane', 'Shift+⇥'],
    ['Toggle Left Dock', null],
  ])('shows the keys of "%s" in the platform\'s notation: %s', async (label, keys) => {
    setServices(fakeServices());
    renderWithProviders(<CommandPalette />);
    await waitFor(() => expect(keysOf('Open Preferences')).toBe('Ctrl+,'));
    expect(keysOf(label)).toBe(keys);
  });

  it("shows the user's own bindings, and none for a command whose keys were all unbound", () => {
    const client = new QueryClient({ defaultOptions: { queries: { staleTime: Infinity } } });
    client.setQueryData(
      SHORTCUTS_KEY,
      DEFAULT_BINDINGS.filter((binding) => binding.command_id !== 'nav.first').map((binding) =>
        binding.id === 'rating.keep.1' ? { ...binding, key: 'k', code: 'KeyK' } : binding,
      ),
    );
    renderWithProviders(
      <QueryClientProvider client={client}>
        <CommandPalette />
      </QueryClientProvider>,
    );
    expect(keysOf('Keep')).toBe('K / F / Space');
    expect(keysOf('First Photo')).toBeNull();
  });

  it.each([
    ['toggle', ['Toggle Left Dock', 'Toggle Right Panel']],
    ['LEFT-dock', ['Toggle Left Dock']],
    ['preferences', ['Open Preferences']],
    ['rating', ['Keep', 'Maybe', 'Reject', 'Clear Rating', 'No Stars', '1 Star', '2 Stars', '3 Stars', '4 Stars', '5 Stars', 'Undo Rating', 'Redo Rating']],
    [
      'label',
      [
        'Red Label',
        'Yellow Label',
        'Green Label',
        'Blue Label',
        'Purple Label',
        'No Label',
        'Show Any Label',
        'Show Red Label (On/Off)',
        'Show Yellow Label (On/Off)',
        'Show Green Label (On/Off)',
        'Show Blue Label (On/Off)',
        'Show Purple Label (On/Off)',
        'Show No Label (On/Off)',
      ],
    ],
    ['photo', ['Show All Photos', 'Show Unrated Photos', 'Show Possibly Blurry Photos (On/Off)', 'Next Photo', 'Previous Photo', 'First Photo', 'Last Photo', 'Ten Photos Forward', 'Ten Photos Back', 'Make Active Photo the Reference']],
  ])('narrows to ids or labels containing "%s"', (text, expected) => {
    renderWithProviders(<CommandPalette />);
    fireEvent.change(input(), { target: { value: text } });
    expect(shown()).toEqual(expected);
  });

  it('puts the two toggles under "Navigation" and says when nothing matches', () => {
    renderWithProviders(<CommandPalette />);
    fireEvent.change(input(), { target: { value: 'toggle' } });
    const groups = screen.getAllByRole('group');
    expect(groups).toHaveLength(1);
    expect(within(groups[0]!.parentElement!).getByText('Navigation')).toBeTruthy();
    fireEvent.change(input(), { target: { value: 'zzz' } });
    expect(screen.getByText('No results found.')).toBeTruthy();
  });

  it('runs the highlighted entry on Enter, closes and forgets the text', async () => {
    const { rerender } = renderWithProviders(<CommandPalette />);
    fireEvent.change(input(), { target: { value: 'toggle' } });
    fireEvent.keyDown(input(), { key: 'ArrowDown' });
    await act(async () => {
      fireEvent.keyDown(input(), { key: 'Enter' });
    });
    expect(useUiStore.getState().rightPanelPinned).toBe(true);
    expect(useUiStore.getState().leftDockExpanded).toBe(false);
    expect(useUiStore.getState().commandPaletteOpen).toBe(false);
    act(() => useUiStore.getState().toggleCommandPalette());
    rerender(<CommandPalette />);
    expect(input().value).toBe('');
  });

  it('forgets the text when closed by the binding', () => {
    renderWithProviders(<CommandPalette />);
    fireEvent.change(input(), { target: { value: 'dock' } });
    act(() => useUiStore.getState().toggleCommandPalette());
    act(() => useUiStore.getState().toggleCommandPalette());
    expect(input().value).toBe('');
  });
});
