import { describe, expect, it } from 'vitest';
import { DEFAULT_BINDINGS, type ShortcutBinding } from '../../../queries/shortcuts';
import { conflictOf } from './bindings';

const byId = (id: string) => DEFAULT_BINDINGS.find((binding) => binding.id === id)!;
/** `id` with a captured combination: `keys` set, modifiers as given, the rest off. */
function captured(id: string, key: string, code: string, held: Partial<ShortcutBinding> = {}): ShortcutBinding {
  return {
    ...byId(id),
    key,
    code,
    modifiers_ctrl: false,
    modifiers_alt: false,
    modifiers_shift: false,
    modifiers_meta: false,
    ...held,
  };
}

describe('a captured combination another command already uses', () => {
  it.each([
    ['a text key', captured('rating.maybe.2', 'x', 'KeyX'), 'rating.reject.x'],
    ['an arrow', captured('rating.keep.1', 'ArrowRight', 'ArrowRight'), 'nav.next.right'],
    ['Ctrl with a key that Ctrl-or-Command uses', captured('nav.next.d', 'k', 'KeyK', { modifiers_ctrl: true }), 'app.commandPalette.k'],
    ['Command with a key that Ctrl-or-Command uses', captured('nav.next.d', 'k', 'KeyK', { modifiers_meta: true }), 'app.commandPalette.k'],
    ['the same key shifted', captured('rating.maybe.2', 'X', 'KeyX', { modifiers_shift: true }), null],
    ['the same key with Alt', captured('rating.keep.1', 'ArrowRight', 'ArrowRight', { modifiers_alt: true }), null],
    ['a key of its own command', captured('rating.keep.1', 'f', 'KeyF'), null],
    ['itself unchanged', byId('nav.next.d'), null],
    ['a free key', captured('rating.keep.1', 'q', 'KeyQ'), null],
  ])('%s', (_, binding, holder) => {
    expect(conflictOf(DEFAULT_BINDINGS, binding)?.id ?? null).toBe(holder);
  });

  it('a default restored to Ctrl-or-Command collides with either one held by another command', () => {
    const list = DEFAULT_BINDINGS.map((binding) =>
      binding.id === 'app.commandPalette.k' ? { ...binding, key: 'p', code: 'KeyP', modifiers_ctrl: false } : binding,
    );
    const taken = [...list, { ...byId('nav.next.d'), id: 'nav.next.ctrlk', key: 'k', code: 'KeyK', modifiers_meta: true }];
    expect(conflictOf(taken, byId('app.commandPalette.k'))?.id).toBe('nav.next.ctrlk');
  });

  it('ignores a disabled binding', () => {
    const list = DEFAULT_BINDINGS.map((binding) => (binding.id === 'rating.reject.x' ? { ...binding, enabled: false } : binding));
    expect(conflictOf(list, captured('rating.maybe.2', 'x', 'KeyX'))).toBeNull();
  });
});
