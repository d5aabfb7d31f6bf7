import { QueryClient } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Invoke, Listen } from '../../../bridge';
import { analysisKey } from '../../../queries/analysis';
import type { PhotoGroup } from '../../../records/analysis';
import { createBurstStore } from '../../../stores/bursts';
import { createCullingStore } from '../../../stores/culling';
import { photo } from '../../../testing/records';
import { GROUPS_SETTLE_MS, startBurstLoader } from './burstLoader';

const BURST: PhotoGroup = { kind: 'burst', assetIds: ['b', 'c'], frames: 2, sharpestId: 'c', scores: { b: 70, c: 100 } };

function setUp(answers: PhotoGroup[][]) {
  const culling = createCullingStore();
  const bursts = createBurstStore();
  const ids = ['a', 'b', 'c', 'd'];
  culling.setState({ activeFolderId: 'f1', assetIds: ids, assetMap: new Map(ids.map((id) => [id, photo(id)])), currentAssetIndex: 1 });
  const reads: string[] = [];
  const invoke = vi.fn(async (_command: string, args: { folderId: string }) => {
    reads.push(args.folderId);
    return answers.shift() ?? [];
  }) as unknown as Invoke;
  let analysed: (payload: { asset_ids: string[] }) => void = () => {};
  const listen = ((_event: string, handler: typeof analysed) => {
    analysed = handler;
    return () => {};
  }) as unknown as Listen;
  const client = new QueryClient();
  const stop = startBurstLoader({ culling, bursts, client, invoke, listen });
  return { culling, bursts, client, reads, analysed: (ids: string[]) => analysed({ asset_ids: ids }), stop };
}

describe('the burst loader', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('reads the open folder’s groups and moves the photo on screen off a frame its stack folds away', async () => {
    const { bursts, culling, stop } = setUp([[BURST]]);
    await vi.runAllTimersAsync();
    expect(bursts.getState().groups).toEqual([BURST]);
    expect(culling.getState().currentAssetIndex).toBe(2);
    stop();
  });

  it('reads them again once the analysis events pause, and for another folder', async () => {
    const { reads, analysed, culling, stop } = setUp([[], [], []]);
    await vi.runAllTimersAsync();
    analysed(['a']);
    analysed(['b']);
    await vi.advanceTimersByTimeAsync(GROUPS_SETTLE_MS - 1);
    expect(reads).toEqual(['f1']);
    await vi.advanceTimersByTimeAsync(1);
    expect(reads).toEqual(['f1', 'f1']);
    culling.getState().setActiveFolderId('f2');
    await vi.runAllTimersAsync();
    expect(reads).toEqual(['f1', 'f1', 'f2']);
    stop();
  });

  it('makes every cached analysis stale when one photo is analysed: scores are relative to the folder', async () => {
    const { client, analysed, stop } = setUp([[]]);
    await vi.runAllTimersAsync();
    client.setQueryData(analysisKey('b'), null);
    client.setQueryData(analysisKey('c'), null);
    analysed(['d']);
    expect(client.getQueryState(analysisKey('b'))?.isInvalidated).toBe(true);
    expect(client.getQueryState(analysisKey('c'))?.isInvalidated).toBe(true);
    stop();
  });
});
