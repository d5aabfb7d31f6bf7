import { describe, expect, it } from 'vitest';
import { DEFAULT_BINDINGS } from './shortcuts';

describe('the built-in bindings read from the core table', () => {
  it('come in the back end order: command id, then sort order before id', () => {
    const ids = DEFAULT_BINDINGS.map((binding) => binding.id);
    expect(ids[0]).toBe('app.commandPalette.k');
    expect(ids.at(-1)).toBe('view.grid.g');
    // By id alone "nav.next.d" would come first.
    expect(ids.indexOf('nav.next.right')).toBe(ids.indexOf('nav.next.d') - 1);
    expect(ids.filter((id) => id.startsWith('rating.keep.'))).toEqual(['rating.keep.1', 'rating.keep.f', 'rating.keep.space']);
  });

  it.each([
    ['app.commandPalette.k', { key: 'k', code: 'KeyK', modifiers_ctrl: true, modifiers_meta: true }],
    ['rating.keep.space', { key: ' ', code: 'Space', modifiers_ctrl: false, modifiers_meta: false }],
  ])('%s carries the stored form of a binding', (id, fields) => {
    expect(DEFAULT_BINDINGS.find((binding) => binding.id === id)).toEqual({
      id,
      command_id: id.slice(0, id.lastIndexOf('.')),
      scope: 'global_app',
      modifiers_alt: false,
      modifiers_shift: false,
      platform: null,
      enabled: true,
      sort_order: id === 'rating.keep.space' ? 2 : 0,
      ...fields,
    });
  });
});
