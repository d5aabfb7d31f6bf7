import { describe, expect, it } from 'vitest';
import type { LibraryFolder, PhotoAsset, RatingTag } from '../../records/library';
import { folder as makeFolder } from '../../testing/records';
import { folderCountText, globalProgress, isCulled } from './folderStats';

const folder = (totalCount: number, processedCount: number, scanStatus = 'completed'): LibraryFolder =>
  makeFolder('f', { totalCount, processedCount, scanStatus });
const rated = (...tags: RatingTag[]) => tags.map((ratingTag, i) => ({ id: `a${i}`, ratingTag }) as PhotoAsset);

describe('the dock’s folder figures', () => {
  it.each([
    ['scanning', folder(10, 3, 'scanning'), null, 'all', '...'],
    ['no photos', folder(0, 0), null, 'all', '—'],
    ['stored progress', folder(10, 3), null, 'all', '3/10'],
    ['a loaded keep list: the stored figure', folder(10, 3), rated('keep', 'keep'), 'keep', '3/10'],
    ['a loaded reject list: the stored figure', folder(10, 3), rated('reject'), 'reject', '3/10'],
    ['loaded photos rated locally', folder(4, 0), rated('none', 'reject', 'none', 'maybe'), 'all', '2/4'],
  ] as const)('count text with %s', (_, row, loaded, filter, text) => {
    expect(folderCountText(row, loaded, filter)).toBe(text);
  });

  it('counts a folder as culled only when it has photos and all are rated', () => {
    expect([folder(0, 0), folder(5, 4), folder(5, 5), folder(5, 6)].map(isCulled)).toEqual([false, false, true, true]);
    expect(globalProgress([folder(0, 0), folder(5, 5), folder(2, 1)])).toEqual({ done: 1, total: 3 });
    expect(globalProgress([])).toBeNull();
  });
});
