import { QueryClient } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createCullingStore, type CullingStore } from '../../../stores/culling';
import { fakeBackend, type FakeBackend } from '../../../testing/fakeBackend';
import { photo } from '../../../testing/records';
import { startRatingQueue, type RatingQueueDeps } from './ratingQueue';

let store: CullingStore;
let backend: FakeBackend;
let client: QueryClient;
let deps: RatingQueueDeps;
let stop: () => void;
const toastError = vi.fn();

beforeEach(() => {
  vi.useFakeTimers({ now: 0 });
  store = createCullingStore();
  backend = fakeBackend();
  client = new QueryClient();
  toastError.mockReset();
  backend.on('set_asset_ratings_batch', () => null);
  deps = { store, client, invoke: backend.invoke, toastError };
  stop = startRatingQueue(deps);
  store.getState().setAssetIds(['a', 'b', 'c']);
  store.getState().setAssetMap(['a', 'b', 'c'].map((id) => photo(id)));
});

afterEach(() => {
  stop();
  vi.useRealTimers();
});

const rate = (id: string, tag: 'keep' | 'maybe' | 'reject') => store.getState().applyRating(id, tag);

describe('writing ratings', () => {
  it('an undo goes out through the same queue, so the catalogue gets the earlier rating back', async () => {
    rate('a', 'keep');
    await vi.advanceTimersByTimeAsync(1100);
    store.getState().undoRating();
    await vi.advanceTimersByTimeAsync(1100);
    expect(backend.callsOf('set_asset_ratings_batch')).toEqual([{ ratings: [['a', 'keep']] }, { ratings: [['a', 'none']] }]);
  });

  it('sends three quick ratings as one batch about half a second after the last', async () => {
    rate('a', 'keep');
    await vi.advanceTimersByTimeAsync(200);
    rate('b', 'keep');
    await vi.advanceTimersByTimeAsync(200);
    rate('c', 'reject');
    await vi.advanceTimersByTimeAsync(400);
    expect(backend.callsOf('set_asset_ratings_batch')).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(600);
    expect(backend.callsOf('set_asset_ratings_batch')).toEqual([
      {
        ratings: [
          ['a', 'keep'],
          ['b', 'keep'],
          ['c', 'reject'],
        ],
      },
    ]);
    await vi.advanceTimersByTimeAsync(2000);
    expect(backend.callsOf('set_asset_ratings_batch')).toHaveLength(1);
  });

  it('sends only the last rating of a photo rated twice', async () => {
    rate('a', 'keep');
    rate('a', 'reject');
    await vi.advanceTimersByTimeAsync(1100);
    expect(backend.callsOf('set_asset_ratings_batch')).toEqual([{ ratings: [['a', 'reject']] }]);
  });

  it('retries a failed batch once and reloads the lists after it', async () => {
    let failures = 1;
    backend.on('set_asset_ratings_batch', () => {
      if (failures-- > 0) throw 'database is locked';
      return null;
    });
    const invalidate = vi.spyOn(client, 'invalidateQueries');
    rate('a', 'maybe');
    await vi.advanceTimersByTimeAsync(1100);
    expect(backend.callsOf('set_asset_ratings_batch')).toHaveLength(2);
    expect(toastError).not.toHaveBeenCalled();
    expect(invalidate.mock.calls.map(([filters]) => filters?.queryKey)).toEqual([['assets'], ['folders']]);
  });

  it('drops the ratings with a toast after a second failure, and still reloads', async () => {
    backend.on('set_asset_ratings_batch', () => {
      throw 'disk full';
    });
    const invalidate = vi.spyOn(client, 'invalidateQueries');
    rate('a', 'maybe');
    await vi.advanceTimersByTimeAsync(3000);
    expect(backend.callsOf('set_asset_ratings_batch')).toHaveLength(2);
    expect(toastError).toHaveBeenCalledWith('Failed to save ratings', 'disk full');
    expect(store.getState().ratingQueue.size).toBe(0);
    expect(invalidate).toHaveBeenCalledWith({ queryKey: ['assets'] });
  });
});
