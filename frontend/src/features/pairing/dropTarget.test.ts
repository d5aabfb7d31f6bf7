import { describe, expect, it } from 'vitest';
import { toPagePoint, zoneAt } from './dropTarget';

// Two zones side by side with a 24px gap between them.
const RECTS = {
  raw: { left: 100, top: 200, right: 400, bottom: 380 },
  jpeg: { left: 424, top: 200, right: 724, bottom: 380 },
};

describe('the zone under a drag', () => {
  it.each([
    ['inside the RAW zone', 250, 300, 'raw'],
    ['inside the JPEG zone', 600, 300, 'jpeg'],
    ['on the RAW zone top-left corner', 100, 200, 'raw'],
    ['on the RAW zone right edge', 400, 380, 'raw'],
    ['on the JPEG zone left edge', 424, 250, 'jpeg'],
    ['on the JPEG zone bottom-right corner', 724, 380, 'jpeg'],
    ['in the gap between the zones', 412, 300, null],
    ['just past the RAW zone right edge', 400.5, 300, null],
    ['above both', 300, 199, null],
    ['below both', 600, 381, null],
  ])('%s is %s', (_, x, y, zone) => {
    expect(zoneAt({ x, y }, RECTS)).toBe(zone);
  });

  it('finds no zone that is not drawn', () => {
    expect(zoneAt({ x: 250, y: 300 }, { raw: null, jpeg: RECTS.jpeg })).toBeNull();
  });
});

describe('physical to page coordinates', () => {
  it.each([
    [2, { x: 800, y: 600 }, { x: 400, y: 300 }],
    [1.5, { x: 150, y: 300 }, { x: 100, y: 200 }],
    [undefined, { x: 800, y: 600 }, { x: 800, y: 600 }],
    [0, { x: 800, y: 600 }, { x: 800, y: 600 }],
  ])('at ratio %s', (ratio, physical, page) => {
    expect(toPagePoint(physical, ratio)).toEqual(page);
  });

  it('puts a physical position on a high-density display over the zone drawn there', () => {
    // The JPEG zone's left edge at ratio 2 is physical x 848.
    expect(zoneAt(toPagePoint({ x: 848, y: 500 }, 2), RECTS)).toBe('jpeg');
    expect(zoneAt(toPagePoint({ x: 847, y: 500 }, 2), RECTS)).toBeNull();
  });
});
