import { describe, expect, it } from 'vitest';
import type { PhotoAsset } from '../../../records/library';
import { createCullingStore } from '../../../stores/culling';
import { loadList } from '../../../testing/records';
import { aheadSources, HELD_GAP_MS, neighbourIndexes, RESTING, travelAfter, warmIndexes, warmSources, type Travel } from './preload';

/** The ahead sources, as file names, of a list of `count` photos with previews showing `index`. */
function aheadNames(count: number, index: number, fields: (id: string) => Partial<PhotoAsset> = () => ({})) {
  const store = createCullingStore();
  const ids = Array.from({ length: count }, (_, i) => `p${i}`);
  loadList(store, ids, index);
  store
    .getState()
    .setAssetMap(ids.map((id) => ({ ...store.getState().assetMap.get(id)!, previewCachePath: `/cache/${id}.jpg`, ...fields(id) })));
  return aheadSources(store.getState(), null).map((url) => decodeURIComponent(url).replace(/^.*\/cache\//, ''));
}

describe('the pictures painted ahead', () => {
  it.each([
    ['the next two and the previous two', 20, 10, ['p11.jpg', 'p12.jpg', 'p9.jpg', 'p8.jpg']],
    ['nothing before the first photo', 20, 0, ['p1.jpg', 'p2.jpg']],
    ['nothing after the last photo', 20, 19, ['p18.jpg', 'p17.jpg']],
    ['nothing for a single photo', 1, 0, []],
  ])('%s', (_, count, index, expected) => {
    expect(aheadNames(count, index)).toEqual(expected);
  });

  it('skips a RAW neighbour without a preview and never repeats the photo on screen', () => {
    const raw = (id: string): Partial<PhotoAsset> =>
      id === 'p11' ? { mediaType: 'raw', previewCachePath: null } : id === 'p9' ? { previewCachePath: '/cache/p10.jpg' } : {};
    expect(aheadNames(20, 10, raw)).toEqual(['p12.jpg', 'p8.jpg']);
  });
});

describe('the pictures painted ahead, fitted', () => {
  it('asks for them at the viewer\'s size, the same addresses the viewer uses on a step', () => {
    const store = createCullingStore();
    loadList(store, ['p0', 'p1'], 0);
    store.getState().setAssetMap(['p0', 'p1'].map((id) => ({ ...store.getState().assetMap.get(id)!, previewCachePath: `/cache/${id}.jpg` })));
    expect(aheadSources(store.getState(), { width: 1600, height: 1024 })).toEqual(['asset://localhost/%2Fcache%2Fp1.jpg?fit=1600x1024']);
  });
});

describe('the renditions asked for before they are painted', () => {
  const fit = { width: 1600, height: 1024 };
  const warm = (count: number, index: number, size: typeof fit | null, remote = '') => {
    const store = createCullingStore();
    const ids = Array.from({ length: count }, (_, i) => `p${i}`);
    loadList(store, ids, index);
    store.getState().setAssetMap(
      ids.map((id) => ({
        ...store.getState().assetMap.get(id)!,
        previewCachePath: `/cache/${id}.jpg`,
        ...(id === remote ? { remotePreviewUrl: 'https://p.example/1.jpg' } : {}),
      })),
    );
    return warmSources(store.getState(), size).map((url) => decodeURIComponent(url).replace(/^.*\/cache\//, ''));
  };
  it.each([
    ['the third and fourth after the photo on screen, the third before it', 20, 10, fit, '',
      ['p13.jpg?fit=1600x1024', 'p14.jpg?fit=1600x1024', 'p7.jpg?fit=1600x1024']],
    ['none past the last photo', 20, 16, fit, '', ['p19.jpg?fit=1600x1024', 'p13.jpg?fit=1600x1024']],
    ['none without a viewer size', 20, 10, null, '', []],
    ['a client photo\'s web copy as it is', 20, 10, fit, 'p13', ['p13.jpg', 'p14.jpg?fit=1600x1024', 'p7.jpg?fit=1600x1024']],
  ])('%s', (_, count, index, size, remote, expected) => {
    expect(warm(count, index, size, remote)).toEqual(expected);
  });
});

describe('the look-ahead follows the travel', () => {
  /** The travel after stepping through `positions` at `gap` ms apart. */
  const travelThrough = (positions: number[], gap: number): Travel =>
    positions.slice(1).reduce((travel, to, i) => travelAfter(travel, positions[i]!, to, 1000 + gap * i), RESTING);
  const held = HELD_GAP_MS / 5;
  const paced = HELD_GAP_MS * 3;
  it.each([
    ['forwards, one step at a time', [8, 9, 10], paced, [11, 12, 9, 8], [13, 14, 7]],
    ['backwards, one step at a time', [12, 11, 10], paced, [9, 8, 11, 12], [7, 6, 13]],
    ['forwards, key held', [7, 8, 9, 10], held, [11, 12, 13, 14, 9], [15, 16, 17]],
    ['backwards, key held', [13, 12, 11, 10], held, [9, 8, 7, 6, 11], [5, 4, 3]],
    ['reversed while held: the first step back is not held yet', [7, 8, 9, 10, 11, 10], held, [9, 8, 11, 12], [7, 6, 13]],
    ['held backwards after a reversal', [8, 9, 10, 11, 12, 11, 10], held, [9, 8, 7, 6, 11], [5, 4, 3]],
    ['a jump of several photos is not held', [2, 3, 4, 10], held, [11, 12, 9, 8], [13, 14, 7]],
    ['a jump backwards sets the direction', [30, 10], held, [9, 8, 11, 12], [7, 6, 13]],
  ])('%s', (_, positions, gap, painted, warmed) => {
    const travel = travelThrough(positions, gap);
    expect(neighbourIndexes(10, 40, travel)).toEqual(painted);
    expect(warmIndexes(10, 40, travel)).toEqual(warmed);
  });

  it('stays inside the list in either direction', () => {
    const back = travelThrough([3, 2, 1], HELD_GAP_MS / 5);
    expect(neighbourIndexes(1, 10, back)).toEqual([0, 2]);
    expect(warmIndexes(1, 10, back)).toEqual([]);
    const on = travelThrough([6, 7, 8], HELD_GAP_MS / 5);
    expect(neighbourIndexes(8, 10, on)).toEqual([9, 7]);
  });

  it('keeps the travel when the step stays in place', () => {
    const travel = travelThrough([5, 4], HELD_GAP_MS * 3);
    expect(travelAfter(travel, 4, 4, 99_999)).toBe(travel);
  });
});
