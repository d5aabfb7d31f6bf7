// Photos opened together from outside, stepped through with → in the
// order given, over the real coordinator and culling actions.
import { QueryClient } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_PREFERENCES, PREFERENCES_KEY } from '../../queries/preferences';
import { createCullingStore, type CullingFilter, type CullingStore } from '../../stores/culling';
import { createOpenedPhotosStore } from '../../stores/openedPhotos';
import { fakeBackend } from '../../testing/fakeBackend';
import { folder, photo } from '../../testing/records';
import { startCullingCoordinator } from '../culling/logic/coordinator';
import { cullingActions, ratePhoto, type CullingActionDeps } from '../culling/logic/cullingActions';
import { cullingDeps } from '../culling/logic/testing';
import { openPhotos, stepToNextOpened, type OpenedPhotosDeps } from './openedPhotos';

// Two folders: A holds a1…a4 (a2 kept), B holds b1…b3.
const FOLDERS: Record<string, string[]> = { A: ['a1', 'a2', 'a3', 'a4'], B: ['b1', 'b2', 'b3'] };
const pathOf = (name: string) => `/photos/${name.replace(/\d+$/, '').toUpperCase()}/${name}.jpg`;
const folderOf = (name: string) => name.replace(/\d+$/, '').toUpperCase();

let store: CullingStore;
let client: QueryClient;
let opened: OpenedPhotosDeps;
let actions: CullingActionDeps;
let gone: Set<string>;
let stop: () => void;

const settle = () => vi.advanceTimersByTimeAsync(0);
/** The photo on screen as "folder/name". */
const shown = () => `${store.getState().activeFolderId}/${store.getState().currentAsset?.id ?? '-'}`;
const next = () => cullingActions(actions).find((action) => action.id === 'nav.next')!.run();

/** Opens the photos named, in that order, as a launch does once their folders are in the library. */
async function openNamed(names: string[]) {
  openPhotos(opened, names.map((name) => ({ path: pathOf(name), folderId: folderOf(name) })));
  await settle();
}

beforeEach(() => {
  vi.useFakeTimers();
  gone = new Set();
  const backend = fakeBackend();
  backend.on('list_folders', () => Object.keys(FOLDERS).map((id) => folder(id)));
  backend.on('get_assets_window', ({ folderId, filter }) =>
    (FOLDERS[String(folderId)] ?? [])
      .map((id) => photo(id, { folderId: String(folderId), absolutePath: pathOf(id), ratingTag: id === 'a2' ? 'keep' : 'none' }))
      .filter((asset) => filter === 'all' || asset.ratingTag === filter),
  );
  backend.on('get_rating_counts', () => ({ all: 0, keep: 0, maybe: 0, reject: 0, none: 0 }));
  backend.on('prioritize_preview', () => null);
  backend.on('flush_preview_results', () => null);
  store = createCullingStore();
  client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  opened = { culling: store, opened: createOpenedPhotosStore(), exists: async (path) => !gone.has(path) };
  actions = cullingDeps({ store, client, stepElsewhere: () => stepToNextOpened(opened) });
  stop = startCullingCoordinator({ store, client, invoke: backend.invoke });
});

afterEach(() => {
  stop();
  client.clear();
  vi.useRealTimers();
});

describe('stepping through photos opened together', () => {
  // The photos opened, those gone before the steps, the filter of folder A open before, and what shows at first and after each →.
  const ORDERS: [string, string[], string[], CullingFilter, string[]][] = [
    ['in one folder, against its order', ['a3', 'a1'], [], 'all', ['A/a3', 'A/a1', 'A/a2', 'A/a3']],
    ['in two folders, switching each time', ['b2', 'a1', 'b1'], [], 'all', ['B/b2', 'A/a1', 'B/b1', 'B/b2']],
    ['passing over one no longer there', ['a1', 'b3', 'a3'], ['b3'], 'all', ['A/a1', 'A/a3', 'A/a4']],
    ['when none that follow is there, the list steps', ['a1', 'b1', 'a4'], ['b1', 'a4'], 'all', ['A/a1', 'A/a2', 'A/a3']],
    ['in the open folder, under a filter that hides the next', ['a2', 'a4'], [], 'keep', ['A/a2', 'A/a4', 'A/a4']],
  ];

  it.each(ORDERS)('%s', async (_name, names, missing, filter, expected) => {
    store.getState().setActiveFolderId('A');
    store.getState().setActiveFilter(filter);
    await settle();
    await openNamed(names);
    missing.forEach((name) => gone.add(pathOf(name)));
    const seen = [shown()];
    for (let step = 1; step < expected.length; step++) {
      await next();
      await settle();
      seen.push(shown());
    }
    expect(seen).toEqual(expected);
  });

  it('from another photo → is the list’s step, and on the opened one again it goes on in their order', async () => {
    await openNamed(['a3', 'b1']);
    store.getState().goToPrev();
    await next();
    await settle();
    expect(shown()).toBe('A/a3');
    await next();
    await settle();
    expect(shown()).toBe('B/b1');
  });

  it('auto-advance after a rating goes to the next opened photo too', async () => {
    client.setQueryData(PREFERENCES_KEY, { ...DEFAULT_PREFERENCES, auto_advance_after_rating: true });
    await openNamed(['a4', 'a1']);
    ratePhoto(actions, 'keep');
    await settle();
    expect(shown()).toBe('A/a1');
  });

  it('photos opened later replace those before; none at all forget them', async () => {
    await openNamed(['a1', 'a3']);
    await openNamed(['b3', 'b1']);
    await next();
    await settle();
    expect(shown()).toBe('B/b1');
    await openNamed(['a1', 'a3']);
    openPhotos(opened, []);
    await next();
    await settle();
    expect(shown()).toBe('A/a2');
  });
});
