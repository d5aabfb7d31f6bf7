import { act, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { UI_START, useUiStore } from '../../stores/ui';
import { renderInShell } from '../../testing/render';
import { registerShellActions } from '../shell/actions';
import { CommandPalette } from './CommandPalette';

let unregister: () => void;
beforeAll(() => {
  Element.prototype.scrollIntoView ??= function scrollIntoView() {};
});
beforeEach(() => {
  useUiStore.setState({ ...UI_START, commandPaletteOpen: true });
  unregister = registerShellActions();
});
afterEach(() => unregister());

const input = () => screen.getByPlaceholderText('Type a command or search...') as HTMLInputElement;
const shown = () => screen.queryAllByRole('option').map((option) => option.textContent);

describe('the command palette', () => {
  it('lists every entry under its group until text is typed', () => {
    renderInShell(<CommandPalette />);
    expect(shown()).toEqual(['Open Preferences', 'Toggle Left Dock', 'Toggle Right Panel', 'Undo Rating', 'Clear Rating']);
    expect(screen.getAllByRole('group')).toHaveLength(3);
  });

  it.each([
    ['toggle', ['Toggle Left Dock', 'Toggle Right Panel']],
    ['LEFT-dock', ['Toggle Left Dock']],
    ['preferences', ['Open Preferences']],
    ['rating', ['Undo Rating', 'Clear Rating']],
  ])('narrows to ids or labels containing "%s"', (text, expected) => {
    renderInShell(<CommandPalette />);
    fireEvent.change(input(), { target: { value: text } });
    expect(shown()).toEqual(expected);
  });

  it('puts the two toggles under "Navigation" and says when nothing matches', () => {
    renderInShell(<CommandPalette />);
    fireEvent.change(input(), { target: { value: 'toggle' } });
    const groups = screen.getAllByRole('group');
    expect(groups).toHaveLength(1);
    expect(within(groups[0]!.parentElement!).getByText('Navigation')).toBeTruthy();
    fireEvent.change(input(), { target: { value: 'zzz' } });
    expect(screen.getByText('No results found.')).toBeTruthy();
  });

  it('runs the highlighted entry on Enter, closes and forgets the text', async () => {
    const { rerender } = renderInShell(<CommandPalette />);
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
    renderInShell(<CommandPalette />);
    fireEvent.change(input(), { target: { value: 'dock' } });
    act(() => useUiStore.getState().toggleCommandPalette());
    act(() => useUiStore.getState().toggleCommandPalette());
    expect(input().value).toBe('');
  });
});
