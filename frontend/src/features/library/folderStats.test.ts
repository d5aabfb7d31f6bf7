import { describe, expect, it } from 'vitest';
import type { LibraryFolder } from '../../records/library';
import { folder as makeFolder } from '../../testing/records';
import { folderCountText, globalProgress, isCulled, photoCount, unratedLeft } from './folderStats';

const folder = (totalCount: number, processedCount: number, scanStatus = 'completed'): LibraryFolder =>
  makeFolder('f', { totalCount, processedCount, scanStatus });

describe('the dock’s folder figures', () => {
  const counts = (all: number, none: number) => ({ all, none, keep: all - none, maybe: 0, reject: 0 });
  it.each([
    ['scanning', folder(10, 3, 'scanning'), null, '...', 0],
    ['no photos', folder(0, 0), null, '—', 0],
    ['stored progress', folder(10, 3), null, '3/10', 7],
    ['live counts of the open folder', folder(10, 3), counts(10, 2), '8/10', 2],
    ['live counts not loaded yet (all 0): the stored figures', folder(10, 3), counts(0, 0), '3/10', 7],
    ['every photo rated', folder(4, 4), null, '4/4', 0],
  ] as const)('with %s: count text %s, %s left unrated', (_, row, live, text, unrated) => {
    expect(folderCountText(row, live)).toBe(text);
    expect(unratedLeft(row, live)).toBe(unrated);
  });

  it('counts photos with their RAW+JPEG pairs once the open folder’s counts are in', () => {
    expect(photoCount({ ...counts(200, 10), pairs: 70 })).toEqual({ count: 200, pairs: 70 });
    expect([photoCount(null), photoCount({ ...counts(0, 0), pairs: 0 }), photoCount(counts(5, 0))]).toEqual([null, null, null]);
  });

  it('counts a folder as culled only when it has photos and all are rated', () => {
    expect([folder(0, 0), folder(5, 4), folder(5, 5), folder(5, 6)].map(isCulled)).toEqual([false, false, true, true]);
    expect(globalProgress([folder(0, 0), folder(5, 5), folder(2, 1)])).toEqual({ done: 1, total: 3 });
    expect(globalProgress([])).toBeNull();
  });
});
