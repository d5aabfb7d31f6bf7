import { describe, expect, it } from 'vitest';
import type { PhotoAsset } from '../../../records/library';
import { createCullingStore } from '../../../stores/culling';
import { loadList } from '../../../testing/records';
import { aheadSources, warmSources } from './preload';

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
    ['the next two and the previous one', 20, 10, ['p11.jpg', 'p12.jpg', 'p9.jpg']],
    ['nothing before the first photo', 20, 0, ['p1.jpg', 'p2.jpg']],
    ['nothing after the last photo', 20, 19, ['p18.jpg']],
    ['nothing for a single photo', 1, 0, []],
  ])('%s', (_, count, index, expected) => {
    expect(aheadNames(count, index)).toEqual(expected);
  });

  it('skips a RAW neighbour without a preview and never repeats the photo on screen', () => {
    const raw = (id: string): Partial<PhotoAsset> =>
      id === 'p11' ? { mediaType: 'raw', previewCachePath: null } : id === 'p9' ? { previewCachePath: '/cache/p10.jpg' } : {};
    expect(aheadNames(20, 10, raw)).toEqual(['p12.jpg']);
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
    ['the third and fourth after the photo on screen', 20, 10, fit, '', ['p13.jpg?fit=1600x1024', 'p14.jpg?fit=1600x1024']],
    ['none past the last photo', 20, 16, fit, '', ['p19.jpg?fit=1600x1024']],
    ['none without a viewer size', 20, 10, null, '', []],
    ['none for a client photo on the web', 20, 10, fit, 'p13', ['p14.jpg?fit=1600x1024']],
  ])('%s', (_, count, index, size, remote, expected) => {
    expect(warm(count, index, size, remote)).toEqual(expected);
  });
});
