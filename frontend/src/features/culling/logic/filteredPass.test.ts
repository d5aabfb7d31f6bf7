// A pass through a filtered list: rating the photo on screen out of the
// filter, the list read again after the write, and the photo shown next.
import { QueryClient } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { countsKey } from '../../../queries/culling';
import { DEFAULT_PREFERENCES, PREFERENCES_KEY } from '../../../queries/preferences';
import type { RatingCounts, RatingTag } from '../../../records/library';
import { createCullingStore, type CullingFilter, type CullingStore } from '../../../stores/culling';
import { fakeBackend } from '../../../testing/fakeBackend';
import { folder, photo } from '../../../testing/records';
import { startCullingCoordinator } from './coordinator';
import { ratePhoto, revisitRating, type CullingActionDeps } from './cullingActions';
import { cullingDeps } from './testing';

let store: CullingStore;
let client: QueryClient;
let deps: CullingActionDeps;
let stop: () => void;
/** The catalogue's ratings by photo id, in file-name order. */
let stored: Map<string, RatingTag>;
const told: string[] = [];

const state = () => store.getState();
const settle = () => vi.advanceTimersByTimeAsync(0);
const shown = () => state().currentAsset?.id ?? null;

const matches = (filter: string, tag: RatingTag) =>
  filter === 'all' || (filter === 'unrated' ? tag === 'none' : tag === filter);

/** What the rating queue does after its pause: the queued ratings reach the catalogue, then the lists are read again. */
async function write() {
  const pairs = [...state().ratingQueue];
  for (const [id, parts] of pairs) if (parts.ratingTag) stored.set(id, parts.ratingTag);
  state().ratingsWritten(pairs);
  await client.invalidateQueries({ queryKey: ['assets'] });
  await settle();
}

/** Opens folder f1 under `filter` with `ratings` stored (p0, p1, …) and goes to photo `at` of the list. */
async function open(filter: CullingFilter, ratings: RatingTag[], at: number) {
  stored = new Map(ratings.map((tag, i) => [`p${i}`, tag]));
  state().setActiveFolderId('f1');
  state().setActiveFilter(filter);
  await settle();
  state().goToIndex(at);
  await settle();
}

beforeEach(() => {
  vi.useFakeTimers();
  told.length = 0;
  const backend = fakeBackend();
  backend.on('list_folders', () => [folder('f1')]);
  backend.on('get_assets_window', ({ filter, limit }) =>
    [...stored]
      .filter(([, tag]) => matches(String(filter), tag))
      .slice(0, Number(limit))
      .map(([id, tag]) => photo(id, { ratingTag: tag })),
  );
  backend.on('get_rating_counts', () => {
    const counts: RatingCounts = { all: stored.size, keep: 0, maybe: 0, reject: 0, none: 0 };
    for (const tag of stored.values()) counts[tag] += 1;
    return counts;
  });
  backend.on('prioritize_preview', () => null);
  backend.on('flush_preview_results', () => null);
  store = createCullingStore();
  client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  deps = cullingDeps({
    store,
    client,
    flushRatings: write,
    tellRatingChange: (file, from, to) => told.push(`${file}: ${from} → ${to}`),
  });
  stop = startCullingCoordinator({ store, client, invoke: backend.invoke });
});

afterEach(() => {
  stop();
  client.clear();
  vi.useRealTimers();
});

// Each filter with a rating that takes a photo out of it.
const LEAVING: [CullingFilter, RatingTag, RatingTag][] = [
  ['maybe', 'maybe', 'keep'],
  ['keep', 'keep', 'reject'],
  ['reject', 'reject', 'maybe'],
  ['unrated', 'none', 'keep'],
];
// Where the rated photo stands in a list of `count`, and which photo must show once it has left.
const POSITIONS: [string, number, number, string | null][] = [
  ['first', 4, 0, 'p1'],
  ['middle', 4, 1, 'p2'],
  ['last', 4, 3, 'p2'],
  ['only', 1, 0, null],
];

describe('rating the photo on screen out of a filtered list', () => {
  const cases = LEAVING.flatMap(([filter, inside, leaving]) =>
    POSITIONS.flatMap(([position, count, at, next]) =>
      [true, false].map((advance) => [filter, leaving, advance, position, count, at, next, inside] as const),
    ),
  );

  it.each(cases)(
    'under %s, rated %s with auto-advance %s at the %s photo, shows the photo that followed it',
    async (filter, leaving, advance, _position, count, at, next, inside) => {
      client.setQueryData(PREFERENCES_KEY, { ...DEFAULT_PREFERENCES, auto_advance_after_rating: advance });
      await open(filter, Array<RatingTag>(count).fill(inside), at);
      ratePhoto(deps, leaving);
      await write();
      expect(shown()).toBe(next);
      expect(state().assetIds).toHaveLength(count - 1);
    },
  );

  it.each([true, false])('under ALL the photo stays in the list; auto-advance %s', async (advance) => {
    client.setQueryData(PREFERENCES_KEY, { ...DEFAULT_PREFERENCES, auto_advance_after_rating: advance });
    await open('all', ['none', 'none', 'none'], 1);
    ratePhoto(deps, 'reject');
    await write();
    expect(shown()).toBe(advance ? 'p2' : 'p1');
  });

  it('a second pass over twelve maybes rates every one of them, in order', async () => {
    await open('maybe', Array<RatingTag>(12).fill('maybe'), 0);
    const seen: string[] = [];
    while (shown() !== null) {
      seen.push(shown()!);
      ratePhoto(deps, 'keep');
      await write();
    }
    expect(seen).toEqual(Array.from({ length: 12 }, (_, i) => `p${i}`));
    expect([...stored.values()].every((tag) => tag === 'keep')).toBe(true);
  });
});

describe('undo and redo in a filtered list', () => {
  it('undo brings the photo that left back on screen; redo takes it out again and shows the one that followed', async () => {
    await open('maybe', ['maybe', 'maybe', 'maybe'], 0);
    ratePhoto(deps, 'keep');
    await write();
    expect(shown()).toBe('p1');

    revisitRating(deps, 'undo');
    await settle();
    expect(stored.get('p0')).toBe('maybe');
    expect(shown()).toBe('p0');
    expect(told).toEqual(['p0.jpg: keep → maybe']);

    revisitRating(deps, 'redo');
    await write();
    expect(stored.get('p0')).toBe('keep');
    expect(shown()).toBe('p1');
    expect(told).toEqual(['p0.jpg: keep → maybe', 'p0.jpg: maybe → keep']);
  });

  it('stepping before the list is read again drops the wish to go back', async () => {
    await open('maybe', ['maybe', 'maybe', 'maybe'], 0);
    ratePhoto(deps, 'keep');
    await write();
    deps.flushRatings = () => {};
    revisitRating(deps, 'undo');
    state().goToNext();
    await write();
    expect(shown()).toBe('p2');
  });
});

describe('the counts', () => {
  it('move with the key press, before the write, and agree with the catalogue after it', async () => {
    await open('all', ['none', 'maybe', 'none'], 0);
    client.setQueryData<RatingCounts>(countsKey('f1'), { all: 3, keep: 0, maybe: 1, reject: 0, none: 2 });
    ratePhoto(deps, 'keep');
    ratePhoto(deps, 'reject');
    expect(client.getQueryData(countsKey('f1'))).toEqual({ all: 3, keep: 1, maybe: 0, reject: 1, none: 1 });
    revisitRating(deps, 'undo');
    expect(client.getQueryData(countsKey('f1'))).toEqual({ all: 3, keep: 1, maybe: 1, reject: 0, none: 1 });
  });
});
