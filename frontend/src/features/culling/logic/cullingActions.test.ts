import { QueryClient } from '@tanstack/react-query';
import { describe, expect, it } from 'vitest';
import { createCullingStore, type CullingFilter } from '../../../stores/culling';
import { photo } from '../../../testing/records';
import { ratePhoto } from './cullingActions';

describe('rating from an action', () => {
  it.each<[string, CullingFilter, boolean, string | undefined]>([
    ['a photo', 'all', false, 'keep'],
    ['a client pick matched to its own photo', 'client-selected', false, 'keep'],
    ['a client pick shown from its web copy', 'client-selected', true, undefined],
  ])('of %s under the %s filter queues %s', (_case, filter, webCopy, queued) => {
    const store = createCullingStore();
    const shown = photo(webCopy ? 'client:a' : 'a', { ratingTag: 'none', ...(webCopy ? { remotePreviewUrl: 'http://x/a.jpg' } : {}) });
    store.setState({ activeFilter: filter, assetIds: [shown.id, 'b'], assetMap: new Map([[shown.id, shown]]), currentAssetIndex: 0, currentAsset: shown });
    ratePhoto({ store, client: new QueryClient(), flushRatings: () => {}, rescanFolder: () => {}, writeFolderSidecars: () => {} }, 'keep');
    expect(store.getState().ratingQueue.get(shown.id)).toBe(queued);
    expect(store.getState().currentAssetIndex).toBe(queued ? 1 : 0);
  });
});
