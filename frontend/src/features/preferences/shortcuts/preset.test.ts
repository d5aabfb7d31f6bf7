import { describe, expect, it } from 'vitest';
import { commandFor } from '../../../lib/keyMatch';
import { DEFAULT_BINDINGS, type ShortcutBinding } from './bindings';
import { lightroomPreset } from './preset';

/** `list` with `saved` saved over it, as the back end stores each record by id. */
function saveAll(list: readonly ShortcutBinding[], saved: readonly ShortcutBinding[]): ShortcutBinding[] {
  const stored = new Map(list.map((binding) => [binding.id, binding]));
  for (const binding of saved) stored.set(binding.id, binding);
  return [...stored.values()];
}

const press = (code: string, mods: { altKey?: boolean; shiftKey?: boolean } = {}) => ({
  key: '',
  code,
  ctrlKey: false,
  metaKey: false,
  altKey: mods.altKey ?? false,
  shiftKey: mods.shiftKey ?? false,
});

describe('the Lightroom-style preset', () => {
  const applied = saveAll(DEFAULT_BINDINGS, lightroomPreset(DEFAULT_BINDINGS).apply);

  it.each([
    ['Digit0', 'rating.stars0'],
    ['Digit3', 'rating.stars3'],
    ['Digit5', 'rating.stars5'],
    ['Digit6', 'label.red'],
    ['Digit9', 'label.blue'],
    ['KeyP', 'rating.keep'],
    ['KeyX', 'rating.reject'],
    ['KeyU', 'rating.clear'],
    // The rest stays as it was.
    ['KeyF', 'rating.keep'],
    ['Backspace', 'rating.clear'],
    ['ArrowRight', 'nav.next'],
  ])('binds %s to %s', (code, command) => {
    expect(commandFor(applied, press(code))).toBe(command);
  });

  it('keeps the keys with modifiers, the filters and the default star and label keys', () => {
    expect(commandFor(applied, press('Digit1', { altKey: true }))).toBe('filter.all');
    expect(commandFor(applied, press('Digit4', { shiftKey: true }))).toBe('rating.stars4');
    expect(commandFor(applied, press('Digit6', { altKey: true }))).toBe('label.red');
  });

  it('is undone as a whole: every binding as it was, the added ones unbound', () => {
    const change = lightroomPreset(DEFAULT_BINDINGS);
    const undone = saveAll(applied, change.undo);
    const enabled = (list: ShortcutBinding[]) => list.filter((binding) => binding.enabled);
    expect(enabled(undone)).toEqual(enabled([...DEFAULT_BINDINGS]));
  });

  it('changes nothing once applied, and applied again after an undo binds the same records again', () => {
    expect(lightroomPreset(applied)).toEqual({ apply: [], undo: [] });
    const undone = saveAll(applied, lightroomPreset(DEFAULT_BINDINGS).undo);
    const again = lightroomPreset(undone).apply;
    expect(again.filter((binding) => binding.enabled).map((binding) => binding.id)).toContain('rating.keep.preset-KeyP');
    expect(saveAll(undone, again).length).toBe(applied.length);
  });
});
