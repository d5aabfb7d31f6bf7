import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createCullingStore, type CullingStore, type RatingPair } from '../../../stores/culling';
import { fakeBackend, type FakeBackend } from '../../../testing/fakeBackend';
import { photo } from '../../../testing/records';
import { retryDelay, startRatingQueue, type RatingQueue, type RatingQueueDeps } from './ratingQueue';

const IDS = Array.from({ length: 40 }, (_, i) => `p${i}`);

let store: CullingStore;
let backend: FakeBackend;
let deps: RatingQueueDeps;
let queue: RatingQueue;
const tellNotRated = vi.fn();
// The writes the queue registered for the window's closing.
let closingWrites: (() => Promise<void>)[];
// Every batch the core was sent: when, and what it carried.
let batches: { at: number; ratings: RatingPair[] }[];

/** Answers batches with `answer` (a thrown value fails it), after `ms` of work. */
function core(answer: (ratings: RatingPair[]) => unknown, ms = 0) {
  backend.on('set_asset_ratings_batch', async (args) => {
    const ratings = args.ratings as RatingPair[];
    batches.push({ at: Date.now(), ratings });
    if (ms > 0) await new Promise((resolve) => setTimeout(resolve, ms));
    return answer(ratings);
  });
}

beforeEach(() => {
  vi.useFakeTimers({ now: 0 });
  store = createCullingStore();
  backend = fakeBackend();
  tellNotRated.mockReset();
  batches = [];
  core(() => ({ notRatedIds: [] }));
  closingWrites = [];
  const onWindowClosing = (write: () => Promise<void>) => {
    closingWrites.push(write);
    return () => void (closingWrites = closingWrites.filter((other) => other !== write));
  };
  deps = { store, invoke: backend.invoke, tellNotRated, slowReason: () => 'no answer yet', onWindowClosing };
  queue = startRatingQueue(deps);
  store.getState().setAssetIds(IDS);
  store.getState().setAssetMap(IDS.map((id) => photo(id)));
});

afterEach(() => {
  queue.stop();
  vi.useRealTimers();
});

const rate = (id: string, tag: 'keep' | 'maybe' | 'reject') => store.getState().applyRating(id, tag);

/** Rates photo first + i at `times[i]` (ms since the start, ascending), then lets the queue run for `tail` ms. */
async function rateAt(times: readonly number[], tail = 1000, first = 0) {
  for (const [i, at] of times.entries()) {
    await vi.advanceTimersByTimeAsync(at - Date.now());
    rate(IDS[first + i]!, 'keep');
  }
  await vi.advanceTimersByTimeAsync(tail);
}

/** Key presses `count` of them, `gap(i)` ms apart. */
const presses = (count: number, gap: (i: number) => number) =>
  Array.from({ length: count }).reduce<number[]>((times, _, i) => [...times, i === 0 ? 0 : times[i - 1]! + gap(i)], []);

// Gaps of 120–300 ms from a fixed sequence, as a photographer presses keys.
const uneven = (i: number) => 120 + ((i * 7919) % 181);

describe('stars and colour labels', () => {
  it('go in the same write as flags, each part by its own command, and leave the queue once stored', async () => {
    const parts: unknown[] = [];
    backend.on('set_asset_stars_batch', (args) => (parts.push(['stars', args.stars]), { notRatedIds: [] }));
    backend.on('set_asset_labels_batch', (args) => (parts.push(['labels', args.labels]), { notRatedIds: ['p2'] }));
    rate('p0', 'keep');
    store.getState().applyRatingEdit('p0', { field: 'stars', value: 4 });
    store.getState().applyRatingEdit('p1', { field: 'stars', value: 2 });
    store.getState().applyRatingEdit('p2', { field: 'colorLabel', value: 'red' });
    await vi.advanceTimersByTimeAsync(500);
    expect(batches).toEqual([{ at: 500, ratings: [['p0', 'keep']] }]);
    expect(parts).toEqual([
      ['stars', [['p0', 4], ['p1', 2]]],
      ['labels', [['p2', 'red']]],
    ]);
    expect(tellNotRated).toHaveBeenCalledWith(1);
    expect(store.getState().ratingQueue.size).toBe(0);
  });

  it('stay queued, all parts, when one of the commands fails', async () => {
    backend.on('set_asset_stars_batch', () => {
      throw new Error('database is locked');
    });
    rate('p0', 'keep');
    store.getState().applyRatingEdit('p0', { field: 'stars', value: 3 });
    await vi.advanceTimersByTimeAsync(500);
    expect([...store.getState().ratingQueue]).toEqual([['p0', { ratingTag: 'keep', stars: 3 }]]);
    expect(store.getState().ratingSaveError).toBe('database is locked');
  });
});

describe('the flush rhythm', () => {
  it.each([
    ['one rating', [0], [500]],
    ['three ratings within 400 ms', [0, 200, 400], [500]],
    ['a key every 150 ms', presses(14, () => 150), [500, 1100, 1700, 2300]],
    ['a key every 120 ms for three seconds', presses(25, () => 120), [500, 1100, 1700, 2300, 2900]],
    ['keys 120–300 ms apart', presses(30, uneven), null],
    ['a key every 499 ms', presses(6, () => 499), [500, 1498, 2496]],
    ['a key every 600 ms', presses(4, () => 600), [500, 1100, 1700, 2300]],
  ] as const)('%s: each rating reaches the core within 500 ms of the first one still waiting', async (_, times, expected) => {
    await rateAt(times);
    if (expected) expect(batches.map(({ at }) => at)).toEqual(expected);
    // Every rating is sent, once, no later than 500 ms after it was made.
    const sentAt = new Map(batches.flatMap(({ at, ratings }) => ratings.map(([id]) => [id, at] as const)));
    expect(batches.flatMap(({ ratings }) => ratings)).toHaveLength(times.length);
    times.forEach((at, i) => expect(sentAt.get(IDS[i]!)! - at, IDS[i]).toBeLessThanOrEqual(500));
    // And batches are at least 500 ms apart: one write per half second at most.
    batches.slice(1).forEach(({ at }, i) => expect(at - batches[i]!.at).toBeGreaterThanOrEqual(499));
    expect(store.getState().ratingQueue.size).toBe(0);
  });

  it('sends only the last rating of a photo rated twice', async () => {
    rate('p0', 'keep');
    rate('p0', 'reject');
    await vi.advanceTimersByTimeAsync(1100);
    expect(batches.map(({ ratings }) => ratings)).toEqual([[['p0', 'reject']]]);
  });

  it('writes one batch at a time; ratings made during a slow write follow it at once when their time has come', async () => {
    core(() => ({ notRatedIds: [] }), 800);
    rate('p0', 'keep');
    await vi.advanceTimersByTimeAsync(600);
    rate('p1', 'maybe');
    await vi.advanceTimersByTimeAsync(3000);
    expect(batches).toEqual([
      { at: 500, ratings: [['p0', 'keep']] },
      { at: 1300, ratings: [['p1', 'maybe']] },
    ]);
  });

  it('a rating made again while its write runs is sent again with the new tag', async () => {
    core(() => ({ notRatedIds: [] }), 300);
    rate('p0', 'keep');
    await vi.advanceTimersByTimeAsync(600);
    rate('p0', 'reject');
    await vi.advanceTimersByTimeAsync(1000);
    expect(batches.map(({ ratings }) => ratings)).toEqual([[['p0', 'keep']], [['p0', 'reject']]]);
    expect(store.getState().ratingQueue.size).toBe(0);
  });

  it('an undo goes out through the same queue, so the catalogue gets the earlier rating back', async () => {
    rate('p0', 'keep');
    await vi.advanceTimersByTimeAsync(1100);
    store.getState().undoRating();
    await vi.advanceTimersByTimeAsync(1100);
    expect(batches.map(({ ratings }) => ratings)).toEqual([[['p0', 'keep']], [['p0', 'none']]]);
  });
});

describe('a write the core cannot store', () => {
  it('waits twice as long after each failure in a row, never more than 30 s', () => {
    expect([1, 2, 3, 4, 5, 6, 7, 8, 20].map(retryDelay)).toEqual([500, 1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000]);
  });

  it.each([
    ['succeeds at once', 0, [500]],
    ['fails once', 1, [500, 1000]],
    ['fails many times', 7, [500, 1000, 2000, 4000, 8000, 16000, 32000, 62000]],
  ])('%s: tried until stored, showing why it is not saved yet meanwhile', async (_, failing, expected) => {
    let failures = failing;
    const seen: (string | null)[] = [];
    core(() => {
      if (failures-- > 0) throw 'Failed: database is locked';
      return { notRatedIds: [] };
    });
    rate('p0', 'keep');
    rate('p1', 'reject');
    for (const at of expected) {
      await vi.advanceTimersByTimeAsync(at - Date.now() + 1);
      seen.push(store.getState().ratingSaveError);
    }
    await vi.advanceTimersByTimeAsync(60_000);
    expect(batches.map(({ at }) => at)).toEqual(expected);
    batches.forEach(({ ratings }) => expect(ratings).toEqual([['p0', 'keep'], ['p1', 'reject']]));
    expect(seen).toEqual([...Array<string>(failing).fill('Failed: database is locked'), null]);
    expect(store.getState()).toMatchObject({ ratingQueue: new Map(), ratingSaveError: null });
  });

  it('ratings made while writes fail wait for the next try and go with it', async () => {
    let failures = 2;
    core(() => {
      if (failures-- > 0) throw 'disk full';
      return { notRatedIds: [] };
    });
    rate('p0', 'keep');
    await vi.advanceTimersByTimeAsync(600);
    rate('p1', 'maybe');
    await vi.advanceTimersByTimeAsync(400);
    expect(store.getState().ratingQueue.size).toBe(2);
    await vi.advanceTimersByTimeAsync(5000);
    expect(batches).toEqual([
      { at: 500, ratings: [['p0', 'keep']] },
      { at: 1000, ratings: [['p0', 'keep'], ['p1', 'maybe']] },
      { at: 2000, ratings: [['p0', 'keep'], ['p1', 'maybe']] },
    ]);
  });
  it('keys pressed while a write waits out a locked catalogue add no writes of their own', async () => {
    core(() => {
      throw 'Failed: database is locked';
    }, 5000);
    await rateAt(presses(9, () => 200), 0);
    // Unanswered for a second: the ratings count as not saved yet, so the recovery record takes them.
    expect(store.getState().ratingSaveError).toBe('no answer yet');
    await rateAt(presses(40, () => 200).slice(9), 5000, 9);
    expect(batches.map(({ at }) => at)).toEqual([500, 6000, 12000]);
    expect(batches.map(({ ratings }) => ratings.length)).toEqual([3, 30, 40]);
    expect(store.getState().ratingQueue.size).toBe(40);
  });

});

describe('photos the catalogue no longer has', () => {
  it.each([
    ['an answer naming them', { notRatedIds: ['p1', 'p2'] }, 2],
    ['an answer naming none', { notRatedIds: [] }, 0],
  ])('%s: their ratings leave the queue and the user hears how many', async (_, answer, told) => {
    core(() => answer);
    ['p0', 'p1', 'p2'].forEach((id) => rate(id, 'keep'));
    await vi.advanceTimersByTimeAsync(5000);
    expect(batches).toHaveLength(1);
    expect(store.getState().ratingQueue.size).toBe(0);
    expect(tellNotRated.mock.calls).toEqual(told ? [[told]] : []);
  });
});

describe('writing what is queued at once', () => {
  it('the window closing writes the queue and settles only after the batch is stored', async () => {
    let stored = false;
    core(() => {
      stored = true;
      return { notRatedIds: [] };
    }, 100);
    rate('p0', 'keep');
    rate('p1', 'reject');
    expect(closingWrites).toHaveLength(1);
    const closing = closingWrites[0]!().then(() => stored);
    await vi.advanceTimersByTimeAsync(100);
    await expect(closing).resolves.toBe(true);
    expect(batches.map(({ ratings }) => ratings)).toEqual([[['p0', 'keep'], ['p1', 'reject']]]);
    // The write stored the queue, so the timer has nothing left to send.
    await vi.advanceTimersByTimeAsync(1100);
    expect(batches).toHaveLength(1);
  });

  it('a closing write that fails settles and keeps the ratings for the recovery record', async () => {
    core(() => {
      throw 'database is locked';
    });
    rate('p0', 'keep');
    await closingWrites[0]!();
    expect(store.getState()).toMatchObject({ ratingQueue: new Map([['p0', { ratingTag: 'keep' }]]), ratingSaveError: 'database is locked' });
  });

  it.each([
    ['the page is hidden for good', () => window.dispatchEvent(new Event('pagehide'))],
    ['the culling actions ask for it', () => void queue.flush()],
  ])('writes when %s', async (_, trigger) => {
    rate('p2', 'maybe');
    trigger();
    await vi.advanceTimersByTimeAsync(0);
    expect(batches).toEqual([{ at: 0, ratings: [['p2', 'maybe']] }]);
  });

  it('once stopped, neither the timer, the page hiding nor the closing writes', async () => {
    queue.stop();
    rate('p0', 'keep');
    window.dispatchEvent(new Event('pagehide'));
    await vi.advanceTimersByTimeAsync(1100);
    expect(closingWrites).toEqual([]);
    expect(batches).toEqual([]);
    expect(store.getState().ratingQueue.size).toBe(1);
  });
});
