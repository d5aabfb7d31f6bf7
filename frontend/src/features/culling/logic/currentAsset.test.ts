import { describe, expect, it } from 'vitest';
import { photo } from '../../../testing/records';
import { keptIndex } from './currentAsset';

const list = (...ids: string[]) => ids.map((id) => photo(id));

describe('the photo kept across a filter change', () => {
  it.each([
    ['in the new list', ['a', 'c', 'e'], 'c', 1],
    ['first of the new list', ['c', 'e'], 'c', 0],
    ['gone: the next one after it', ['a', 'b', 'e', 'f'], 'c', 2],
    ['gone: the one after it even before the old first', ['d', 'e'], 'a', 0],
    ['gone and nothing after it: the last one before it', ['a', 'b'], 'e', 1],
    ['an empty new list', [], 'c', 0],
  ])('%s', (_, ids, kept, index) => {
    expect(keptIndex(list(...ids), photo(kept))).toBe(index);
  });

  it('orders by file name, not by id', () => {
    const named = [photo('1', { fileName: 'IMG_0001.CR3' }), photo('2', { fileName: 'IMG_0100.CR3' })];
    expect(keptIndex(named, photo('9', { fileName: 'IMG_0050.CR3' }))).toBe(1);
  });

  it('starts at the first photo with nothing on screen', () => {
    expect(keptIndex(list('a', 'b'), null)).toBe(0);
  });
});
