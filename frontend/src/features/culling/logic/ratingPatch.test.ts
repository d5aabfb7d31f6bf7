// Ratings written through the queue to a small catalogue that announces
// what it stored, as the core does: the page takes rows, lists, counts and
// the folder list from the announcement and reads none of them again.
import { QueryClient, QueryObserver } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { countsKey, countsQuery, FOLDERS_KEY } from '../../../queries/culling';
import { DEFAULT_PREFERENCES, PREFERENCES_KEY } from '../../../queries/preferences';
import type { LibraryFolder, RatingCounts, RatingTag, TallyEntry } from '../../../records/library';
import {
  createCullingStore,
  NO_REFINEMENT,
  shownParts,
  type CullingFilter,
  type CullingStore,
  type RatingParts,
  type RatingRefinement,
} from '../../../stores/culling';
import { fakeBackend, type FakeBackend } from '../../../testing/fakeBackend';
import { folder, photo } from '../../../testing/records';
import { startCullingCoordinator } from './coordinator';
import { markPhoto, ratePhoto, revisitRating, type CullingActionDeps } from './cullingActions';
import { startRatingQueue, type RatingQueue } from './ratingQueue';
import { patchFromRatingChange } from './ratingPatch';
import { cullingDeps } from './testing';

const READS = ['get_assets_window', 'get_rating_counts', 'list_folders'];

let store: CullingStore;
let client: QueryClient;
let backend: FakeBackend;
let queue: RatingQueue;
let deps: CullingActionDeps;
let stops: (() => void)[];
/** The catalogue: photo id to its rating, in file-name order. */
let catalogue: Map<string, RatingParts>;
/** The photos the catalogue scores "possibly blurry". */
let blurry: Set<string>;

const state = () => store.getState();
const settle = () => vi.advanceTimersByTimeAsync(0);
const reads = () => backend.calls.filter(({ command }) => READS.includes(command)).length;

// The catalogue's own filter, written out plainly.
function holds(args: Record<string, unknown>, parts: RatingParts, id: string): boolean {
  if (args.possiblyBlurry === true && !blurry.has(id)) return false;
  const filter = String(args.filter ?? 'all');
  if (filter === 'unrated' && parts.ratingTag !== 'none') return false;
  if (['keep', 'maybe', 'reject'].includes(filter) && parts.ratingTag !== filter) return false;
  if (typeof args.starsAtLeast === 'number' && parts.stars < args.starsAtLeast) return false;
  if (typeof args.starsExactly === 'number' && parts.stars !== args.starsExactly) return false;
  const labels = args.colorLabels as string[] | undefined;
  return !labels?.length || labels.includes(parts.colorLabel);
}

function counts(args: Record<string, unknown>): RatingCounts {
  const out: RatingCounts = { all: 0, keep: 0, maybe: 0, reject: 0, none: 0, pairs: 0 };
  for (const [id, parts] of catalogue)
    if (holds({ ...args, filter: 'all' }, parts, id)) {
      out.all += 1;
      out[parts.ratingTag] += 1;
    }
  return out;
}

function tally(): TallyEntry[] {
  const groups = new Map<string, TallyEntry>();
  for (const { ratingTag, stars, colorLabel } of catalogue.values()) {
    const key = `${ratingTag}/${stars}/${colorLabel}`;
    const entry = groups.get(key) ?? { rating_tag: ratingTag, stars, color_label: colorLabel, count: 0, pairs: 0 };
    entry.count += 1;
    groups.set(key, entry);
  }
  return [...groups.values()];
}

/** A rating write: stores the pairs, announces them, then answers. */
function writes(command: string, argument: string, field: keyof RatingParts) {
  backend.on(command, (args) => {
    const pairs = args[argument] as [string, never][];
    for (const [id, value] of pairs) catalogue.set(id, { ...catalogue.get(id)!, [field]: value });
    const rated = [...catalogue.values()].filter((parts) => parts.ratingTag !== 'none').length;
    backend.emit('ratings://changed', {
      assets: pairs.map(([id]) => {
        const parts = catalogue.get(id)!;
        return { asset_id: id, folder_id: 'f1', rating_tag: parts.ratingTag, stars: parts.stars, color_label: parts.colorLabel };
      }),
      folders: [{ folder_id: 'f1', processed_count: rated, counts: counts({}), tally: tally() }],
    });
    return { notRatedIds: [] };
  });
}

/** Opens folder f1 with `ratings` stored (p0, p1, …) under `filter` and `refinement`, at photo `at` of the list. */
async function open(ratings: RatingParts[], filter: CullingFilter, refinement: RatingRefinement = NO_REFINEMENT, at = 0) {
  catalogue = new Map(ratings.map((parts, i) => [`p${i}`, parts]));
  blurry ??= new Set();
  state().setActiveFolderId('f1');
  state().setActiveFilter(filter);
  state().setRefinement(refinement);
  await settle();
  state().goToIndex(at);
  // The counts shown, as the bar's query reads them.
  await client.fetchQuery(countsQuery('f1', refinement, backend.invoke));
  await settle();
}

/** Lets the queue write (half a second after the last key) and the page take the announcement in. */
async function written() {
  await vi.advanceTimersByTimeAsync(600);
  await settle();
}

const parts = (ratingTag: RatingTag, stars = 0, colorLabel: RatingParts['colorLabel'] = 'none'): RatingParts => ({
  ratingTag,
  stars,
  colorLabel,
});

beforeEach(() => {
  vi.useFakeTimers();
  blurry = new Set();
  backend = fakeBackend();
  backend.on('list_folders', () => [folder('f1', { totalCount: catalogue.size })]);
  backend.on('get_assets_window', (args) =>
    [...catalogue].filter(([id, p]) => holds(args, p, id)).map(([id, p]) => photo(id, { ...p })),
  );
  backend.on('get_rating_counts', (args) => counts(args));
  backend.on('prioritize_preview', () => null);
  backend.on('flush_preview_results', () => null);
  writes('set_asset_ratings_batch', 'ratings', 'ratingTag');
  writes('set_asset_stars_batch', 'stars', 'stars');
  writes('set_asset_labels_batch', 'labels', 'colorLabel');
  store = createCullingStore();
  client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  client.setQueryData(PREFERENCES_KEY, { ...DEFAULT_PREFERENCES, auto_advance_after_rating: false });
  queue = startRatingQueue({
    store,
    invoke: backend.invoke,
    tellNotRated: () => {},
    slowReason: () => 'slow',
    onWindowClosing: () => () => {},
  });
  deps = cullingDeps({ store, client, flushRatings: () => queue.flush() });
  stops = [
    startCullingCoordinator({ store, client, invoke: backend.invoke }),
    backend.listen('ratings://changed', (changed: Parameters<typeof patchFromRatingChange>[2]) =>
      patchFromRatingChange(store, client, changed),
    ),
    queue.stop,
  ];
});

afterEach(() => {
  stops.forEach((stop) => stop());
  client.clear();
  vi.useRealTimers();
});

describe('after a rating is written', () => {
  it('the rows, the counts of every filter read so far and the folder rated count follow, with nothing read again', async () => {
    await open([parts('none'), parts('keep', 3), parts('none', 4)], 'all');
    // The counts under a stars filter are in the cache too, as when it was shown before.
    await client.fetchQuery(countsQuery('f1', { stars: { count: 3, exactly: false }, labels: [], blurry: false }, backend.invoke));
    await client.fetchQuery({ queryKey: FOLDERS_KEY, queryFn: () => [folder('f1', { totalCount: 3, processedCount: 1 })] });
    const before = reads();

    ratePhoto(deps, 'keep');
    markPhoto(deps, { field: 'stars', value: 5 });
    markPhoto(deps, { field: 'colorLabel', value: 'red' });
    await written();

    expect(reads()).toBe(before);
    expect(state().ratingQueue.size).toBe(0);
    expect(state().assetMap.get('p0')).toMatchObject({ ratingTag: 'keep', stars: 5, colorLabel: 'red' });
    expect(shownParts(state(), 'p0')).toEqual(parts('keep', 5, 'red'));
    expect(client.getQueryData(countsKey('f1'))).toMatchObject({ all: 3, keep: 2, none: 1 });
    expect(client.getQueryData(countsKey('f1', { stars: { count: 3, exactly: false }, labels: [], blurry: false }))).toMatchObject({
      all: 3,
      keep: 2,
      none: 1,
    });
    expect(client.getQueryData<LibraryFolder[]>(FOLDERS_KEY)?.[0]?.processedCount).toBe(2);
  });

  it.each<[string, CullingFilter, RatingRefinement, (d: CullingActionDeps) => void]>([
    ['a flag out of KEEP with 3 stars or more', 'keep', { stars: { count: 3, exactly: false }, labels: [], blurry: false }, (d) => ratePhoto(d, 'reject')],
    ['stars below 3 under KEEP with 3 stars or more', 'keep', { stars: { count: 3, exactly: false }, labels: [], blurry: false }, (d) => markPhoto(d, { field: 'stars', value: 1 })],
    ['another label under red only', 'all', { stars: null, labels: ['red'], blurry: false }, (d) => markPhoto(d, { field: 'colorLabel', value: 'blue' })],
  ])('%s takes the photo out of the list and shows the one that followed it', async (_, filter, refinement, rate) => {
    await open([parts('keep', 4, 'red'), parts('keep', 3, 'red'), parts('keep', 5, 'red')], filter, refinement, 1);
    const before = reads();
    rate(deps);
    // Until the write the photo stays on screen.
    expect(state().currentAsset?.id).toBe('p1');
    await written();
    expect(reads()).toBe(before);
    expect(state().assetIds).toEqual(['p0', 'p2']);
    expect(state().currentAsset?.id).toBe('p2');
  });

  it('under the blurry filter the list follows the rating and the counts are read from the core again', async () => {
    blurry = new Set(['p0', 'p2']);
    const refinement = { ...NO_REFINEMENT, blurry: true };
    await open([parts('none'), parts('none'), parts('none')], 'unrated', refinement);
    // The bar shows these counts.
    stops.push(new QueryObserver(client, countsQuery('f1', refinement, backend.invoke)).subscribe(() => {}));
    expect(state().assetIds).toEqual(['p0', 'p2']);
    expect(client.getQueryData(countsKey('f1', refinement))).toMatchObject({ all: 2, none: 2, keep: 0 });
    ratePhoto(deps, 'keep');
    // Whether p0 is blurry the tally does not tell: these counts stay until the core's answer.
    expect(client.getQueryData(countsKey('f1', refinement))).toMatchObject({ none: 2, keep: 0 });
    const before = backend.callsOf('get_rating_counts').length;
    await written();
    expect(backend.callsOf('get_rating_counts').slice(before)).toEqual([{ folderId: 'f1', possiblyBlurry: true }]);
    expect(client.getQueryData(countsKey('f1', refinement))).toMatchObject({ all: 2, none: 1, keep: 1 });
    expect(state().assetIds).toEqual(['p2']);
  });

  it('counts under the filter shown follow a stars change that takes a photo out of it', async () => {
    await open([parts('keep', 4), parts('maybe', 3), parts('none', 1)], 'all', { stars: { count: 3, exactly: false }, labels: [], blurry: false });
    expect(client.getQueryData(countsKey('f1', state().refinement))).toMatchObject({ all: 2 });
    markPhoto(deps, { field: 'stars', value: 2 });
    await written();
    expect(client.getQueryData(countsKey('f1', state().refinement))).toEqual({ all: 1, keep: 0, maybe: 1, reject: 0, none: 0, pairs: 0 });
  });

  it('a photo undo brings back into the filter is read with the list, and shown', async () => {
    await open([parts('maybe'), parts('maybe'), parts('maybe')], 'maybe', NO_REFINEMENT, 1);
    ratePhoto(deps, 'keep');
    await written();
    expect(state().assetIds).toEqual(['p0', 'p2']);
    const lists = backend.callsOf('get_assets_window').length;
    revisitRating(deps, 'undo');
    await written();
    expect(backend.callsOf('get_assets_window').length).toBeGreaterThan(lists);
    expect(state().assetIds).toEqual(['p0', 'p1', 'p2']);
    expect(state().currentAsset?.id).toBe('p1');
  });
});
