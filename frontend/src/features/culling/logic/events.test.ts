import { QueryClient, QueryObserver } from '@tanstack/react-query';
import type { TFunction } from 'i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createCullingStore, type CullingStore } from '../../../stores/culling';
import { useTaskStore } from '../../../stores/tasks';
import { fakeBackend, type FakeBackend } from '../../../testing/fakeBackend';
import { photo } from '../../../testing/records';
import { exifKey } from '../../../queries/culling';
import { markQuietScan } from '../../../lib/quietScans';
import { listenToCullingEvents } from './events';

let store: CullingStore;
let backend: FakeBackend;
let client: QueryClient;
let stop: () => void;
let deferred: (() => void)[];
/** Runs what the handlers left for the next frame. */
const nextFrame = () => deferred.splice(0).forEach((run) => run());
const toastSuccess = vi.fn();
const toastWarning = vi.fn();
const t = ((key: string, values?: { count?: number }) => (values ? `${key}:${values.count}` : key)) as unknown as TFunction;
const task = (id: string) => useTaskStore.getState().tasks.find((entry) => entry.id === id);

/** Listens with the test's store, backend and client, and the optional `hooks`. */
function startListening(hooks: Pick<Parameters<typeof listenToCullingEvents>[0], 'onNothingFound' | 'recheckFile'> = {}) {
  stop = listenToCullingEvents({
    store,
    client,
    listen: backend.listen,
    tasks: () => useTaskStore.getState(),
    toastSuccess,
    toastWarning,
    t,
    defer: (run) => void deferred.push(run),
    ...hooks,
  });
}

beforeEach(() => {
  store = createCullingStore();
  backend = fakeBackend();
  client = new QueryClient();
  useTaskStore.setState({ tasks: [] });
  toastSuccess.mockReset();
  toastWarning.mockReset();
  deferred = [];
  startListening();
});

afterEach(() => stop());

describe('scan events', () => {
  it('follow a scan from start to end and open the folder when none is open', async () => {
    const invalidate = vi.spyOn(client, 'invalidateQueries');
    backend.emit('scan://started', { folder_id: 'f1' });
    backend.emit('scan://progress', { folder_id: 'f1', processed: 3, current_file: 'c.jpg' });
    nextFrame();
    expect(store.getState()).toMatchObject({ isScanning: true, scanProgress: { processed: 3, total: 0, currentFile: 'c.jpg' } });
    expect(task('f1')).toMatchObject({ kind: 'scan', status: 'running', processed: 3, currentFile: 'c.jpg' });
    backend.emit('scan://completed', { folder_id: 'f1', total_count: 5 });
    expect(store.getState()).toMatchObject({ isScanning: false, scanProgress: null, activeFolderId: 'f1' });
    expect(task('f1')).toMatchObject({ status: 'completed', processed: 5, total: 5 });
    expect(toastSuccess).toHaveBeenCalledWith('toast.success.scanComplete', 'toast.success.scanCompleteDesc:5');
    await vi.waitFor(() =>
      expect(invalidate.mock.calls.map(([filters]) => filters?.queryKey)).toEqual([['folders'], ['assets']]),
    );
  });

  it('show no toast for a scan marked quiet, and the toast again for the next one', () => {
    markQuietScan('f1');
    for (const expected of [0, 1]) {
      backend.emit('scan://started', { folder_id: 'f1' });
      backend.emit('scan://completed', { folder_id: 'f1', total_count: 5 });
      expect(task('f1')).toMatchObject({ status: 'completed', total: 5 });
      expect(toastSuccess).toHaveBeenCalledTimes(expected);
    }
  });

  it('load a folder’s list again when its first load was on its way while the scan stored the rows', async () => {
    // The first load reads the catalogue before the scan has stored anything.
    const loads: ((rows: string[]) => void)[] = [];
    const observer = new QueryObserver<string[]>(client, {
      queryKey: ['assets', 'list', 'f1', 'all'],
      queryFn: () => new Promise<string[]>((resolve) => loads.push(resolve)),
    });
    const shown: (string[] | undefined)[] = [];
    const unsubscribe = observer.subscribe((result) => shown.push(result.data));
    await vi.waitFor(() => expect(loads).toHaveLength(1));
    backend.emit('scan://completed', { folder_id: 'f1', total_count: 2 });
    loads[0]!([]);
    await vi.waitFor(() => expect(loads).toHaveLength(2));
    loads[1]!(['a.jpg', 'b.jpg']);
    await vi.waitFor(() => expect(observer.getCurrentResult().data).toEqual(['a.jpg', 'b.jpg']));
    // The stale empty list is never shown.
    expect(shown).not.toContainEqual([]);
    unsubscribe();
  });

  it('draws only the latest progress of a frame, and a completion after progress still ends the scan', () => {
    backend.emit('scan://started', { folder_id: 'f1' });
    const changes = vi.fn();
    const unsubscribe = store.subscribe(changes);
    for (const processed of [10, 20, 30]) backend.emit('scan://progress', { folder_id: 'f1', processed, current_file: `${processed}.jpg` });
    expect(changes).not.toHaveBeenCalled();
    nextFrame();
    expect(changes).toHaveBeenCalledTimes(1);
    expect(store.getState().scanProgress).toMatchObject({ processed: 30, currentFile: '30.jpg' });
    expect(task('f1')).toMatchObject({ processed: 30 });
    unsubscribe();

    backend.emit('scan://progress', { folder_id: 'f1', processed: 40 });
    backend.emit('scan://completed', { folder_id: 'f1', total_count: 45 });
    nextFrame();
    expect(store.getState()).toMatchObject({ isScanning: false, scanProgress: null });
    expect(task('f1')).toMatchObject({ status: 'completed', processed: 45 });
  });

  it('keep the counts of skipped files (unreadable names, unsupported types) until the next scan starts', () => {
    const skipped = () => [store.getState().skippedUnreadableNames, store.getState().skippedUnsupported];
    backend.emit('scan://started', { folder_id: 'f1' });
    backend.emit('scan://completed', { folder_id: 'f1', total_count: 3, skipped_unreadable_names: 2, skipped_unsupported: 5 });
    expect(skipped()).toEqual([2, 5]);
    backend.emit('scan://started', { folder_id: 'f2' });
    expect(skipped()).toEqual([0, 0]);
    // A completion without the keys skipped nothing.
    backend.emit('scan://completed', { folder_id: 'f2', total_count: 1 });
    expect(skipped()).toEqual([0, 0]);
  });

  it('count the ratings taken from sidecars at the scan and from the cameras after it, and reload the photos', () => {
    const invalidate = vi.spyOn(client, 'invalidateQueries');
    backend.emit('scan://started', { folder_id: 'f1' });
    backend.emit('scan://completed', { folder_id: 'f1', total_count: 9, ratings_from_sidecars: 2 });
    backend.emit('ratings://from-camera', { count: 3 });
    expect(store.getState().ratingsFromSidecars).toBe(5);
    expect(invalidate).toHaveBeenLastCalledWith({ queryKey: ['assets'] });
    backend.emit('scan://started', { folder_id: 'f1' });
    expect(store.getState().ratingsFromSidecars).toBe(0);
  });

  it('a completed scan does not take over an open folder; the first of two completions clears the flag', () => {
    store.getState().setActiveFolderId('f0');
    backend.emit('scan://started', { folder_id: 'f1' });
    backend.emit('scan://started', { folder_id: 'f2' });
    backend.emit('scan://completed', { folder_id: 'f1', total_count: 1 });
    expect(store.getState()).toMatchObject({ isScanning: false, activeFolderId: 'f0' });
  });
});

describe('preview pipeline events', () => {
  it.each([
    ['total given', { completed: 4, pending: 6, total: 12 }, { processed: 4, total: 12, status: 'running' }],
    ['total absent: completed + pending when larger', { completed: 4, pending: 8 }, { processed: 4, total: 12, status: 'running' }],
    ['total absent: keeps a larger total', { completed: 2, pending: 1 }, { processed: 2, total: 10, status: 'running' }],
    ['nothing pending', { completed: 10, pending: 0 }, { processed: 10, total: 10, status: 'completed' }],
  ])('progress with %s', (_, payload, expected) => {
    backend.emit('pipeline://started', { folder_id: 'f1', total: 10 });
    backend.emit('pipeline://progress', payload);
    expect(task('preview-f1')).toMatchObject(expected);
  });

  it('completion finishes every running preview task', () => {
    backend.emit('pipeline://started', { folder_id: 'f1', total: 10 });
    backend.emit('pipeline://completed', { completed: 7, total: 0 });
    expect(task('preview-f1')).toMatchObject({ status: 'completed', processed: 7, total: 7 });
  });

  it('a pause for disk space is told as a warning, the resume as a success', () => {
    backend.emit('pipeline://paused', { free_bytes: 1024, reserve_bytes: 200_000_000, folder: '/data' });
    expect(toastWarning).toHaveBeenCalledWith('toast.warning.previewsPaused', 'toast.warning.previewsPausedDesc:undefined');
    backend.emit('pipeline://resumed', { free_bytes: 900_000_000 });
    expect(toastSuccess).toHaveBeenCalledWith('toast.success.previewsResumed');
  });

  it('an export that completed with failures fails its task and lists the files', () => {
    useTaskStore.getState().addTask({ id: 'export-f1', kind: 'export', title: '', status: 'running', processed: 0, total: 0 });
    const failed_files = [{ file_name: 'B.CR3', error: 'No space left on device' }];
    backend.emit('export://completed', {
      folder_id: 'f1', copied: 2, skipped: 0, already_there: 0, total: 3, target_dir: '/out',
      failed_count: 1, first_error: 'B.CR3: No space left on device', failed_files,
    });
    expect(task('export-f1')).toMatchObject({ status: 'failed', processed: 2, error: 'task.copiesFailed:1', failures: failed_files });
  });

  it('merges a burst of ready previews in one change, before a later failure or cache clearing', () => {
    store.getState().setAssetMap(['a', 'b', 'c'].map((id) => photo(id)));
    const changes = vi.fn();
    const unsubscribe = store.subscribe(changes);
    for (const id of ['a', 'b', 'late']) backend.emit('preview://ready', { asset_id: id, thumbnail_path: `/c/${id}.jpg`, preview_path: `/c/${id}.jpg` });
    expect(store.getState().assetMap.get('a')?.previewCachePath).toBeNull();
    nextFrame();
    expect(changes).toHaveBeenCalledTimes(1);
    expect([...store.getState().assetMap.values()].map((asset) => asset.previewStatus)).toEqual(['ready', 'ready', 'pending']);
    backend.emit('preview://ready', { asset_id: 'c', thumbnail_path: '/c/c.jpg', preview_path: '/c/c.jpg' });
    backend.emit('preview://cache-cleared', {});
    nextFrame();
    expect(store.getState().assetMap.get('c')).toMatchObject({ previewStatus: 'pending', previewCachePath: null });
    unsubscribe();
  });

  it('evicted previews go back to pending; the others keep their files', () => {
    store.getState().setAssetMap(['a', 'b'].map((id) => photo(id)));
    for (const id of ['a', 'b']) backend.emit('preview://ready', { asset_id: id, thumbnail_path: `/c/${id}.jpg`, preview_path: `/c/${id}.jpg` });
    backend.emit('preview://evicted', { asset_ids: ['a'] });
    expect(store.getState().assetMap.get('a')).toMatchObject({ previewStatus: 'pending', previewCachePath: null });
    expect(store.getState().assetMap.get('b')).toMatchObject({ previewStatus: 'ready', previewCachePath: '/c/b.jpg' });
  });

  it('a burst of EXIF records marks stale, once in the frame, only the records the page has read', () => {
    for (const id of ['a', 'b']) client.setQueryData(exifKey(id), null);
    const invalidate = vi.spyOn(client, 'invalidateQueries');
    for (const id of ['a', 'c', 'a', 'd']) backend.emit('exif://ready', { asset_id: id });
    expect(client.getQueryState(exifKey('a'))?.isInvalidated).toBe(false);
    nextFrame();
    expect(invalidate).toHaveBeenCalledTimes(1);
    expect(client.getQueryState(exifKey('a'))?.isInvalidated).toBe(true);
    expect(client.getQueryState(exifKey('b'))?.isInvalidated).toBe(false);
  });

  it('ready and failed previews reach the loaded photos; an empty path is absent', () => {
    store.getState().setAssetMap([photo('a', { thumbnailCachePath: '/c/old.jpg' }), photo('b')]);
    backend.emit('preview://ready', { asset_id: 'a', thumbnail_path: '', preview_path: '/c/a.jpg' });
    backend.emit('preview://failed', { asset_id: 'b', error: 'NoPreview' });
    expect(store.getState().assetMap.get('a')).toMatchObject({ thumbnailCachePath: '/c/old.jpg', previewCachePath: '/c/a.jpg' });
    expect(store.getState().assetMap.get('b')).toMatchObject({ previewStatus: 'error', errorCode: 'NoPreview' });
  });
});

describe('what a scan or preview found missing', () => {
  function listenWith() {
    stop();
    const hooks = { onNothingFound: vi.fn(), recheckFile: vi.fn() };
    startListening(hooks);
    return hooks;
  }

  it('a scan that found no photo hands the folder on instead of its toast', () => {
    const { onNothingFound } = listenWith();
    backend.emit('scan://completed', { folder_id: 'card', total_count: 0 });
    expect(onNothingFound).toHaveBeenCalledWith('card');
    expect(toastSuccess).not.toHaveBeenCalled();
    backend.emit('scan://completed', { folder_id: 'f1', total_count: 2, added_count: 2 });
    expect(onNothingFound).toHaveBeenCalledTimes(1);
    expect(toastSuccess).toHaveBeenCalledWith('toast.success.scanComplete', 'toast.success.scanCompleteDesc:2');
  });

  it('a preview that could not read its file has the file looked at again', () => {
    const { recheckFile } = listenWith();
    backend.emit('preview://failed', { asset_id: 'a', error: 'Cannot read file: No such file or directory' });
    backend.emit('preview://failed', { asset_id: 'b', error: 'Cannot read file: Permission denied' });
    backend.emit('preview://failed', { asset_id: 'c', error: 'No embedded JPEG found' });
    expect(recheckFile.mock.calls).toEqual([
      ['a', true],
      ['b', false],
    ]);
  });
});

describe('export events', () => {
  it('move the export task of the folder', () => {
    useTaskStore.getState().addTask({ id: 'export-f1', kind: 'export', title: '', status: 'running', processed: 0, total: 0 });
    backend.emit('export://progress', { folder_id: 'f1', copied: 2, total: 5 });
    expect(task('export-f1')).toMatchObject({ processed: 2, total: 5, status: 'running' });
    backend.emit('export://completed', { folder_id: 'f1', copied: 5 });
    expect(task('export-f1')).toMatchObject({ processed: 5, total: 5, status: 'completed' });
  });
});
