import { QueryClient } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createCullingStore, type CullingStore } from '../../../stores/culling';
import { fakeBackend, type FakeBackend } from '../../../testing/fakeBackend';
import { photo } from '../../../testing/records';
import { startRatingQueue, type RatingQueue, type RatingQueueDeps } from './ratingQueue';

let store: CullingStore;
let backend: FakeBackend;
let client: QueryClient;
let deps: RatingQueueDeps;
let queue: RatingQueue;
const toastError = vi.fn();
// The writes the queue registered for the window's closing.
let closingWrites: (() => Promise<void>)[];

beforeEach(() => {
  vi.useFakeTimers({ now: 0 });
  store = createCullingStore();
  backend = fakeBackend();
  client = new QueryClient();
  toastError.mockReset();
  backend.on('set_asset_ratings_batch', () => null);
  closingWrites = [];
  const onWindowClosing = (write: () => Promise<void>) => {
    closingWrites.push(write);
    return () => void (closingWrites = closingWrites.filter((other) => other !== write));
  };
  deps = { store, client, invoke: backend.invoke, toastError, onWindowClosing };
  queue = startRatingQueue(deps);
  store.getState().setAssetIds(['a', 'b', 'c']);
  store.getState().setAssetMap(['a', 'b', 'c'].map((id) => photo(id)));
});

afterEach(() => {
  queue.stop();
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

describe('writing what is queued at once', () => {
  it('the window closing writes the queue and settles only after the batch is stored', async () => {
    let stored = false;
    backend.on('set_asset_ratings_batch', async () => {
      await new Promise((resolve) => setTimeout(resolve, 100));
      stored = true;
      return null;
    });
    rate('a', 'keep');
    rate('b', 'reject');
    expect(closingWrites).toHaveLength(1);
    const closing = closingWrites[0]!().then(() => stored);
    await vi.advanceTimersByTimeAsync(100);
    await expect(closing).resolves.toBe(true);
    expect(backend.callsOf('set_asset_ratings_batch')).toEqual([{ ratings: [['a', 'keep'], ['b', 'reject']] }]);
    // The write took the queue, so the timer has nothing left to send.
    await vi.advanceTimersByTimeAsync(1100);
    expect(backend.callsOf('set_asset_ratings_batch')).toHaveLength(1);
  });

  it.each([
    ['the page is hidden for good', () => window.dispatchEvent(new Event('pagehide'))],
    ['the culling actions ask for it', () => void queue.flush()],
  ])('writes when %s', async (_, trigger) => {
    rate('c', 'maybe');
    trigger();
    await vi.advanceTimersByTimeAsync(0);
    expect(backend.callsOf('set_asset_ratings_batch')).toEqual([{ ratings: [['c', 'maybe']] }]);
  });

  it('once stopped, neither the timer, the page hiding nor the closing writes', async () => {
    queue.stop();
    rate('a', 'keep');
    window.dispatchEvent(new Event('pagehide'));
    await vi.advanceTimersByTimeAsync(1100);
    expect(closingWrites).toEqual([]);
    expect(backend.callsOf('set_asset_ratings_batch')).toEqual([]);
    expect(store.getState().ratingQueue.size).toBe(1);
  });
});
