import { describe, expect, it } from 'vitest';
import { type CullingFilter } from '../../../stores/culling';
import { photo } from '../../../testing/records';
import { ratePhoto } from './cullingActions';
import { cullingDeps } from './testing';

describe('rating from an action', () => {
  it.each<[CullingFilter, string | undefined]>([
    ['all', 'keep'],
    ['client-selected', undefined],
  ])('under the %s filter queues %s', (filter, queued) => {
    const deps = cullingDeps();
    const { store } = deps;
    const shown = photo('client:a', { ratingTag: 'keep' });
    store.setState({ activeFilter: filter, assetIds: [shown.id, 'b'], assetMap: new Map([[shown.id, shown]]), currentAssetIndex: 0, currentAsset: shown });
    ratePhoto(deps, 'keep');
    expect(store.getState().ratingQueue.get(shown.id)).toBe(queued);
    expect(store.getState().currentAssetIndex).toBe(queued ? 1 : 0);
  });
});
