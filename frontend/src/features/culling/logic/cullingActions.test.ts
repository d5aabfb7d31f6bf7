import { QueryClient } from '@tanstack/react-query';
import { describe, expect, it } from 'vitest';
import { createCullingStore, type CullingFilter } from '../../../stores/culling';
import { photo } from '../../../testing/records';
import { ratePhoto } from './cullingActions';

describe('rating from an action', () => {
  it.each<[CullingFilter, string | undefined]>([
    ['all', 'keep'],
    ['client-selected', undefined],
  ])('under the %s filter queues %s', (filter, queued) => {
    const store = createCullingStore();
    const shown = photo('client:a', { ratingTag: 'keep' });
    store.setState({ activeFilter: filter, assetIds: [shown.id, 'b'], assetMap: new Map([[shown.id, shown]]), currentAssetIndex: 0, currentAsset: shown });
    ratePhoto({ store, client: new QueryClient(), flushRatings: () => {}, rescanFolder: () => {}, writeFolderSidecars: () => {} }, 'keep');
    expect(store.getState().ratingQueue.get(shown.id)).toBe(queued);
    expect(store.getState().currentAssetIndex).toBe(queued ? 1 : 0);
  });
});
