import { describe, expect, it } from 'vitest';
import { drawnRange, gridMetrics, gridMove, type GridKey } from './gridLayout';

describe('moving in the grid', () => {
  // 10 photos in 4 columns: rows 0-3, 4-7, 8-9; 2 rows a screen.
  it.each<[GridKey, number, number]>([
    ['ArrowRight', 3, 4],
    ['ArrowRight', 9, 9],
    ['ArrowLeft', 4, 3],
    ['ArrowLeft', 0, 0],
    ['ArrowDown', 1, 5],
    ['ArrowDown', 6, 9],
    ['ArrowDown', 9, 9],
    ['ArrowUp', 6, 2],
    ['ArrowUp', 2, 2],
    ['PageDown', 1, 9],
    ['PageDown', 0, 8],
    ['PageUp', 9, 1],
    ['PageUp', 5, 1],
    ['Home', 7, 0],
    ['End', 2, 9],
  ])('%s from %i goes to %i', (key, from, to) => {
    expect(gridMove(from, 10, 4, 2, key)).toBe(to);
  });

  it('has nowhere to go in an empty grid', () => {
    expect(gridMove(0, 0, 4, 2, 'ArrowDown')).toBe(-1);
  });

  it('draws only the rows in view and two around, whatever the list size', () => {
    const metrics = gridMetrics(1000, 200);
    expect(metrics.columns).toBe(4);
    const range = drawnRange(100_000, 800, metrics, 10_000);
    expect(range.end - range.start).toBeLessThanOrEqual((Math.ceil(800 / metrics.rowHeight) + 5) * 4);
    expect(drawnRange(0, 800, metrics, 3)).toEqual({ start: 0, end: 3 });
  });
});
