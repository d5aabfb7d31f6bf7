import { describe, expect, it } from 'vitest';
import { all, followed, only, rangeTo, toggled, type Selection } from './selection';

const ORDER = ['a', 'b', 'c', 'd', 'e', 'f'];
const sel = (ids: string[], anchor: string | null): Selection => ({ ids: new Set(ids), anchor });
const plain = ({ ids, anchor, ...rest }: Selection & { current?: string | null }) => ({ ids: [...ids].sort(), anchor, ...rest });

describe('the selection transitions', () => {
  it.each<[string, () => Selection & { current?: string | null }, object]>([
    ['a click selects only the photo', () => only('c'), { ids: ['c'], anchor: 'c', current: 'c' }],
    ['Shift to a later photo takes the range from the anchor', () => rangeTo(sel(['b'], 'b'), ORDER, 'e'), { ids: ['b', 'c', 'd', 'e'], anchor: 'b', current: 'e' }],
    ['Shift to an earlier photo takes the range backwards', () => rangeTo(sel(['d'], 'd'), ORDER, 'b'), { ids: ['b', 'c', 'd'], anchor: 'd', current: 'b' }],
    ['Shift again replaces the range, the anchor stays', () => rangeTo(sel(['b', 'c', 'd', 'e'], 'b'), ORDER, 'c'), { ids: ['b', 'c'], anchor: 'b', current: 'c' }],
    ['Shift with an anchor that left the list starts at the photo', () => rangeTo(sel(['x'], 'x'), ORDER, 'c'), { ids: ['c'], anchor: 'c', current: 'c' }],
    ['Ctrl adds a photo and makes it current and the anchor', () => toggled(sel(['a'], 'a'), ORDER, 'a', 'd'), { ids: ['a', 'd'], anchor: 'd', current: 'd' }],
    ['Ctrl on a selected photo takes it out', () => toggled(sel(['a', 'd'], 'd'), ORDER, 'd', 'a'), { ids: ['d'], anchor: 'd', current: 'd' }],
    ['Ctrl on the current photo makes the nearest selected one current', () => toggled(sel(['a', 'c', 'f'], 'c'), ORDER, 'c', 'c'), { ids: ['a', 'f'], anchor: 'a', current: 'a' }],
    ['Ctrl on the only selected photo keeps it', () => toggled(sel(['c'], 'c'), ORDER, 'c', 'c'), { ids: ['c'], anchor: 'c', current: 'c' }],
    ['Ctrl+A takes every photo and keeps the current one', () => all(ORDER, 'c'), { ids: ORDER, anchor: 'c', current: 'c' }],
  ])('%s', (_, transition, expected) => {
    expect(plain(transition())).toEqual(expected);
  });

  it.each<[string, Selection, string[], string | null, object]>([
    ['a step outside the selection selects only the new photo', sel(['a', 'b'], 'a'), ORDER, 'e', { ids: ['e'], anchor: 'e' }],
    ['photos that left the list drop out, the current one stays', sel(['a', 'b', 'c'], 'a'), ['b', 'c', 'd'], 'c', { ids: ['b', 'c'], anchor: 'c' }],
    ['a folder removed: nothing is left selected', sel(['a', 'b'], 'a'), [], null, { ids: [], anchor: null }],
  ])('following the list: %s', (_, selection, order, current, expected) => {
    expect(plain(followed(selection, order, current))).toEqual(expected);
  });

  it('following the same list and photo keeps the very selection', () => {
    const selection = sel(['a', 'b'], 'a');
    expect(followed(selection, ORDER, 'b')).toBe(selection);
  });
});
