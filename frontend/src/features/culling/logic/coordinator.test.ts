import { QueryClient } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createCullingStore, type CullingStore } from '../../../stores/culling';
import { fakeBackend, type FakeBackend } from '../../../testing/fakeBackend';
import { folder, photo } from '../../../testing/records';
import { FIRST_WINDOW, FOLDERS_KEY } from '../../../queries/culling';
import type { FolderSortOrder, LibraryFolder } from '../../../records/library';
import { setFolderSortOrder } from '../../order/folderOrder';
import { startCullingCoordinator } from './coordinator';

let store: CullingStore;
let backend: FakeBackend;
let client: QueryClient;
let stop: () => void;
/** Photo ids per folder and filter, as the back end stores them. */
let lists: Record<string, string[]>;

const state = () => store.getState();
const settle = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => {
  vi.useFakeTimers();
  store = createCullingStore();
  backend = fakeBackend();
  client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  lists = { 'f1:all': ['a', 'b', 'c'], 'f1:keep': ['a', 'c'], 'f2:all': ['x'] };
  backend.on('list_folders', () => [folder('f1'), folder('f2')]);
  backend.on('get_assets_window', ({ folderId, filter, offset, limit }) =>
    (lists[`${String(folderId)}:${String(filter)}`] ?? [])
      .slice(Number(offset), Number(offset) + Number(limit))
      .map((id) => photo(id, { folderId: String(folderId) })),
  );
  backend.on('prioritize_preview', () => null);
  backend.on('flush_preview_results', () => null);
  stop = startCullingCoordinator({ store, client, invoke: backend.invoke });
});

afterEach(() => {
  stop();
  client.clear();
  vi.useRealTimers();
});

describe('loading a folder', () => {
  it('copies the folder list and loads the active folder, showing its first photo and aiming previews at it', async () => {
    await settle();
    expect(state().folders.map((f) => f.id)).toEqual(['f1', 'f2']);
    state().setActiveFolderId('f1');
    await settle();
    expect(state().assetIds).toEqual(['a', 'b', 'c']);
    expect(state().currentAsset?.id).toBe('a');
    expect(backend.callsOf('get_assets_window')).toEqual([{ folderId: 'f1', filter: 'all', offset: 0, limit: FIRST_WINDOW }]);
    expect(backend.callsOf('prioritize_preview')).toEqual([{ assetId: 'a', priority: 1 }]);
  });

  it('aims previews at every step and ignores a failing back end', async () => {
    backend.on('prioritize_preview', () => {
      throw 'busy';
    });
    state().setActiveFolderId('f1');
    await settle();
    state().goToNext();
    state().goToNext();
    state().goToPrev();
    await settle();
    expect(backend.callsOf('prioritize_preview').map((args) => args.assetId)).toEqual(['a', 'b', 'c', 'b']);
    expect(state().currentAsset?.id).toBe('b');
  });

  it('clamps a saved index that is past the end of the list', async () => {
    state().setActiveFolderId('f1');
    state().setCurrentAssetIndex(7);
    await settle();
    expect(state().currentAssetIndex).toBe(2);
    expect(state().currentAsset?.id).toBe('c');
  });

  it('a reload after rating under the keep filter moves to the photo that took the place', async () => {
    state().setActiveFolderId('f1');
    state().setActiveFilter('keep');
    await settle();
    expect(state().assetIds).toEqual(['a', 'c']);
    lists['f1:keep'] = ['c'];
    await client.invalidateQueries({ queryKey: ['assets'] });
    await settle();
    expect(state().currentAsset?.id).toBe('c');
  });

  it('an empty list leaves no photo on screen', async () => {
    lists['f2:all'] = [];
    state().setActiveFolderId('f2');
    await settle();
    expect(state().currentAsset).toBeNull();
  });

  it('shows a preview that arrived before the list', async () => {
    state().applyPreviewReady('b', { previewCachePath: '/cache/b.jpg' });
    state().setActiveFolderId('f1');
    await settle();
    state().goToIndex(1);
    expect(state().currentAsset).toMatchObject({ id: 'b', previewCachePath: '/cache/b.jpg', previewStatus: 'ready' });
  });

  it('does not load a list for client picks', async () => {
    state().setActiveFolderId('f1');
    state().setActiveFilter('client-selected');
    await settle();
    expect(backend.callsOf('get_assets_window').map((args) => args.filter)).not.toContain('client-selected');
  });
});

describe('changing the filter', () => {
  beforeEach(() => {
    lists['f1:all'] = ['a', 'b', 'c', 'd'];
    lists['f1:keep'] = ['a', 'c'];
    lists['f1:maybe'] = ['b'];
  });

  it.each([
    ['all', 2, 'keep', 'c', 1],
    ['all', 1, 'keep', 'c', 1],
    ['all', 3, 'maybe', 'b', 0],
    ['all', 0, 'reject', undefined, 0],
  ] as const)('from %s at %i to %s shows %s', async (from, at, to, shown, index) => {
    state().setActiveFolderId('f1');
    state().setActiveFilter(from);
    await settle();
    state().goToIndex(at);
    state().setActiveFilter(to);
    await settle();
    expect(state().currentAsset?.id).toBe(shown);
    expect(state().currentAssetIndex).toBe(index);
  });

  it('going back to a cached list keeps the photo too', async () => {
    state().setActiveFolderId('f1');
    await settle();
    state().setActiveFilter('keep');
    await settle();
    state().goToIndex(1);
    state().setActiveFilter('all');
    expect(state().currentAsset?.id).toBe('c');
    expect(state().currentAssetIndex).toBe(2);
  });

  it('the photo on screen stays until the new list arrives', async () => {
    state().setActiveFolderId('f1');
    await settle();
    state().goToIndex(3);
    state().setActiveFilter('keep');
    expect(state().currentAsset?.id).toBe('d');
    await settle();
    expect(state().currentAsset?.id).toBe('c');
  });
});

describe('a list longer than its first window', () => {
  const ids = (count: number, step = 1) => Array.from({ length: count }, (_, i) => `p${String(i * step).padStart(4, '0')}`);
  let release: () => void;

  beforeEach(() => {
    lists['f1:all'] = ids(450);
    lists['f1:keep'] = ids(225, 2);
    // The whole list is held back until the test releases it; the first window answers at once.
    const answer = (args: Record<string, unknown>) =>
      (lists[`${String(args.folderId)}:${String(args.filter)}`] ?? [])
        .slice(0, Number(args.limit))
        .map((id) => photo(id));
    backend.on('get_assets_window', (args) => {
      if (Number(args.limit) <= FIRST_WINDOW) return answer(args);
      return new Promise((done) => (release = () => done(answer(args))));
    });
  });

  it('shows the first window at once, then the whole list at the same position', async () => {
    state().setActiveFolderId('f1');
    await settle();
    expect(state().assetIds).toHaveLength(FIRST_WINDOW);
    expect(state().listPartial).toBe(true);
    expect(state().currentAsset?.id).toBe('p0000');
    state().goToIndex(5);
    release();
    await settle();
    expect(state().assetIds).toHaveLength(450);
    expect(state().listPartial).toBe(false);
    expect(state().currentAsset?.id).toBe('p0005');
  });

  /** Opens folder f1 and lets its whole list in. */
  async function openWholeList() {
    state().setActiveFolderId('f1');
    await settle();
    release();
    await settle();
  }

  it('a filter change keeps a photo that lies past the new first window', async () => {
    await openWholeList();
    state().goToIndex(420);
    state().setActiveFilter('keep');
    await settle();
    expect(state().currentAsset?.id).toBe('p0420');
    release();
    await settle();
    expect(state().currentAsset?.id).toBe('p0420');
    expect(state().currentAssetIndex).toBe(210);
  });

  it('a list shown while the scan stored its rows is read again first window first', async () => {
    const stored = ids(450);
    lists['f1:all'] = stored.slice(0, 3);
    state().setActiveFolderId('f1');
    await settle();
    expect(state().assetIds).toHaveLength(3);
    lists['f1:all'] = stored;
    void client.invalidateQueries({ queryKey: ['assets'] });
    await settle();
    expect(state().assetIds).toHaveLength(FIRST_WINDOW);
    expect(state().listPartial).toBe(true);
    release();
    await settle();
    expect(state().assetIds).toHaveLength(450);
  });

  it('a list already shown is read again whole, in one step', async () => {
    await openWholeList();
    state().goToIndex(300);
    void client.invalidateQueries({ queryKey: ['assets'] });
    await settle();
    expect(state().assetIds).toHaveLength(450);
    release();
    await settle();
    expect(backend.callsOf('get_assets_window').map((call) => call.limit)).toEqual([FIRST_WINDOW, 10000, 10000]);
    expect(state().currentAsset?.id).toBe('p0300');
  });
});

describe('the sort order', () => {
  /** The folder's stored order, and its photos by name and by capture time. */
  let order: FolderSortOrder;
  let byName: string[];
  let byTime: string[];

  beforeEach(async () => {
    order = 'file_name';
    byName = ['a', 'b', 'c', 'd'];
    // Two cameras: d and b were taken first.
    byTime = ['d', 'b', 'a', 'c'];
    backend.on('list_folders', () => [folder('f1', { sortOrder: order }), folder('f2')]);
    backend.on('get_assets_window', ({ filter, limit }) =>
      (order === 'file_name' ? byName : byTime)
        .filter((id) => filter === 'all' || id !== 'b')
        .slice(0, Number(limit))
        .map((id) => photo(id)),
    );
    backend.on('set_folder_sort_order', ({ sortOrder }) => {
      order = sortOrder as FolderSortOrder;
      return null;
    });
    await client.invalidateQueries({ queryKey: FOLDERS_KEY });
  });

  describe('changing it', () => {
    it('re-sorts the list and keeps the photo on screen', async () => {
      state().setActiveFolderId('f1');
      await settle();
      state().goToIndex(2);
      await setFolderSortOrder('f1', 'capture_time', { invoke: backend.invoke, client });
      await settle();
      expect(state().assetIds).toEqual(byTime);
      expect(state().currentAsset?.id).toBe('c');
      expect(state().currentAssetIndex).toBe(3);
      expect(state().folders.find((f) => f.id === 'f1')?.sortOrder).toBe('capture_time');
      expect(backend.callsOf('set_folder_sort_order')).toEqual([{ folderId: 'f1', sortOrder: 'capture_time' }]);
    });

    it('reads the other filters of the folder again in the new order', async () => {
      state().setActiveFolderId('f1');
      await settle();
      await setFolderSortOrder('f1', 'capture_time', { invoke: backend.invoke, client });
      await settle();
      state().goToIndex(0);
      state().setActiveFilter('keep');
      await settle();
      expect(state().assetIds).toEqual(['d', 'a', 'c']);
      expect(state().currentAsset?.id).toBe('d');
    });

    it('a refused change keeps the cached order and list', async () => {
      state().setActiveFolderId('f1');
      await settle();
      backend.on('set_folder_sort_order', () => {
        throw 'Unknown sort order: random';
      });
      await expect(setFolderSortOrder('f1', 'capture_time', { invoke: backend.invoke, client })).rejects.toBe(
        'Unknown sort order: random',
      );
      await settle();
      expect(client.getQueryData<LibraryFolder[]>(FOLDERS_KEY)?.[0]?.sortOrder).toBe('file_name');
      expect(state().assetIds).toEqual(byName);
    });
  });

  describe('a filter change in capture-time order', () => {
    it('waits for the whole list when the first window does not hold the photo', async () => {
      // By name p0000…p0449; by capture time the last names come first, but p0000 came last.
      const names = Array.from({ length: 450 }, (_, i) => `p${String(i).padStart(4, '0')}`);
      byTime = [...names.slice(1).reverse(), names[0]!];
      order = 'capture_time';
      let release = () => {};
      backend.on('get_assets_window', ({ filter, limit }) => {
        const list = byTime.filter((id) => filter === 'all' || Number(id.slice(1)) % 2 === 0).map((id) => photo(id));
        if (Number(limit) <= FIRST_WINDOW) return list.slice(0, Number(limit));
        return new Promise((done) => (release = () => done(list)));
      });
      await client.invalidateQueries({ queryKey: FOLDERS_KEY });
      state().setActiveFolderId('f1');
      await settle();
      release();
      await settle();
      state().goToIndex(byTime.indexOf('p0000'));
      state().setActiveFilter('keep');
      await settle();
      expect(state().currentAsset?.id).toBe('p0000');
      release();
      await settle();
      expect(state().currentAsset?.id).toBe('p0000');
      expect(state().currentAssetIndex).toBe(224);
    });
  });
});

describe('collecting finished previews', () => {
  it('asks every second while a folder is open and stops when none is', async () => {
    await vi.advanceTimersByTimeAsync(3000);
    expect(backend.callsOf('flush_preview_results')).toHaveLength(0);
    state().setActiveFolderId('f1');
    await vi.advanceTimersByTimeAsync(3000);
    expect(backend.callsOf('flush_preview_results')).toHaveLength(3);
    state().setActiveFolderId(null);
    await vi.advanceTimersByTimeAsync(3000);
    expect(backend.callsOf('flush_preview_results')).toHaveLength(3);
  });
});
