import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createCullingStore, type CullingStore } from '../../../stores/culling';
import { loadList } from '../../../testing/records';
import { DECODED_KEPT, decodedSources, startPreload } from './preload';

let store: CullingStore;
let stop: () => void;
const decode = vi.fn(() => Promise.resolve());
const names = () => decodedSources().map((url) => decodeURIComponent(url).replace(/^.*\/cache\//, ''));

beforeEach(() => {
  HTMLImageElement.prototype.decode = decode;
  store = createCullingStore();
  const ids = Array.from({ length: 20 }, (_, i) => `p${i}`);
  loadList(store, ids, 0);
  store.getState().setAssetMap(
    ids.map((id) => ({ ...store.getState().assetMap.get(id)!, previewCachePath: `/cache/${id}.jpg` })),
  );
  stop = startPreload(store);
});

afterEach(() => stop());

describe('loading ahead', () => {
  it('decodes the photo on screen, the next two and the previous one', () => {
    store.getState().goToIndex(10);
    expect(names().slice(-4)).toEqual(['p10.jpg', 'p11.jpg', 'p12.jpg', 'p9.jpg']);
    expect(decode).toHaveBeenCalled();
  });

  it('keeps only the last few decoded pictures while stepping through many', () => {
    for (let i = 0; i < 15; i++) store.getState().goToNext();
    expect(decodedSources().length).toBeLessThanOrEqual(DECODED_KEPT);
    expect(names()).toContain('p16.jpg');
    expect(names()).not.toContain('p1.jpg');
  });
});
