import { describe, expect, it, vi } from 'vitest';
import { type CullingFilter } from '../../../stores/culling';
import { photo } from '../../../testing/records';
import { cullingActions, ratePhoto } from './cullingActions';
import { cullingDeps } from './testing';

describe('rating from an action', () => {
  it.each<[string, CullingFilter, boolean, string | undefined]>([
    ['a photo', 'all', false, 'keep'],
    ['a client pick matched to its own photo', 'client-selected', false, 'keep'],
    ['a client pick shown from its web copy', 'client-selected', true, undefined],
  ])('of %s under the %s filter queues %s', (_case, filter, webCopy, queued) => {
    const deps = cullingDeps();
    const { store } = deps;
    const shown = photo(webCopy ? 'client:a' : 'a', { ratingTag: 'none', ...(webCopy ? { remotePreviewUrl: 'http://x/a.jpg' } : {}) });
    store.setState({ activeFilter: filter, assetIds: [shown.id, 'b'], assetMap: new Map([[shown.id, shown]]), currentAssetIndex: 0, currentAsset: shown });
    ratePhoto(deps, 'keep');
    expect(store.getState().ratingQueue.get(shown.id)?.ratingTag).toBe(queued);
    expect(store.getState().currentAssetIndex).toBe(queued ? 1 : 0);
  });
});

describe('exporting keeps from an action', () => {
  it('writes the queued ratings, then exports the keeps of the open folder under any filter, and lasts as long as the export', async () => {
    const order: string[] = [];
    let finish = () => {};
    const deps = cullingDeps({
      flushRatings: async () => void order.push('write'),
      exportKeeps: (folderId) =>
        new Promise<void>((done) => {
          order.push(`export ${folderId}`);
          finish = done;
        }),
    });
    deps.store.setState({ activeFolderId: 'f1', activeFilter: 'maybe' });
    const running = cullingActions(deps).find((action) => action.id === 'library.exportKeeps')!.run();
    let ended = false;
    void Promise.resolve(running).then(() => (ended = true));
    await vi.waitFor(() => expect(order).toEqual(['write', 'export f1']));
    expect(ended).toBe(false);
    finish();
    await running;
    expect(ended).toBe(true);
  });

  it('does nothing without an open folder', async () => {
    const exportKeeps = vi.fn();
    await cullingActions(cullingDeps({ exportKeeps })).find((action) => action.id === 'library.exportKeeps')!.run();
    expect(exportKeeps).not.toHaveBeenCalled();
  });
});
