import { describe, expect, it } from 'vitest';
import type { PhotoAnalysis } from '../../../records/analysis';
import { histogramPath, orientedArea, orientedGrid, possiblyBlurry, sharpTiles } from './analysisDisplay';

const analysed = (score: number, best: number, tiles: number[]): PhotoAnalysis => ({
  assetId: 'a',
  error: null,
  hash: '0000000000000000',
  sharpness: { columns: tiles.length, rows: 1, tiles, best, score },
  histogram: null,
  clippedHighlights: 0,
  clippedShadows: 0,
  focusArea: null,
});

describe('sharpness verdicts', () => {
  it.each([
    ['a score below the threshold', analysed(20, 10, [10]), true],
    ['a score at the threshold', analysed(35, 10, [10]), false],
    ['a preview that did not decode', { ...analysed(0, 0, []), sharpness: null, error: 'Preview does not decode' }, false],
    ['no analysis yet', null, false],
  ])('%s: possibly blurry %s', (_, analysis, blurry) => {
    expect(possiblyBlurry(analysis)).toBe(blurry);
  });

  it('tints the tiles that score like a sharp photo against the folder, not against the photo itself', () => {
    // The photo's best tile (40) scores 50: the folder's sharpest reaches 80.
    expect(sharpTiles(analysed(50, 40, [40, 28, 27, 0]))).toEqual([true, true, false, false]);
    // A blurry photo's own best tile is not tinted.
    expect(sharpTiles(analysed(10, 8, [8, 1]))).toEqual([false, false]);
    expect(sharpTiles(analysed(0, 0, [0, 0]))).toEqual([]);
  });
});

describe('histogramPath', () => {
  it('scales to the largest count between the ends and cuts the clipped ends off at the top', () => {
    const counts = [1000, 5, 10, 1000];
    expect(histogramPath(counts, 30, 10)).toBe('M0,10 L0.0,0.0 L10.0,5.0 L20.0,0.0 L30.0,0.0 L30,10 Z');
  });

  it('draws nothing without counts', () => {
    expect(histogramPath([], 30, 10)).toBe('');
  });
});

describe('turning the overlays with the picture', () => {
  // 3 × 2 tiles, only the top-left and the one right of it sharp:
  //   X X .
  //   . . .
  const grid = { columns: 3, rows: 2, cells: [true, true, false, false, false, false] };
  it.each([
    [1, 3, 2, [true, true, false, false, false, false]],
    [2, 3, 2, [false, true, true, false, false, false]],
    [3, 3, 2, [false, false, false, false, true, true]],
    // Turned a quarter clockwise, the top row becomes the right column.
    [6, 2, 3, [false, true, false, true, false, false]],
    [8, 2, 3, [false, false, true, false, true, false]],
    [5, 2, 3, [true, false, true, false, false, false]],
  ])('orientation %i', (orientation, columns, rows, cells) => {
    expect(orientedGrid(grid, orientation)).toEqual({ columns, rows, cells });
  });

  it.each([
    [1, { left: 0.1, top: 0.2, width: 0.3, height: 0.4 }],
    [3, { left: 0.6, top: 0.4, width: 0.3, height: 0.4 }],
    [6, { left: 0.4, top: 0.1, width: 0.4, height: 0.3 }],
    [8, { left: 0.2, top: 0.6, width: 0.4, height: 0.3 }],
  ])('turns the AF area with orientation %i', (orientation, shown) => {
    const turned = orientedArea({ left: 0.1, top: 0.2, width: 0.3, height: 0.4 }, orientation);
    for (const key of ['left', 'top', 'width', 'height'] as const) expect(turned[key]).toBeCloseTo(shown[key]);
  });
});
