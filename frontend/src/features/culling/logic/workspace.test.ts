import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createCullingStore, type CullingStore } from '../../../stores/culling';
import { fakeBackend, type FakeBackend } from '../../../testing/fakeBackend';
import { folder } from '../../../testing/records';
import { startWorkspaceAutosave, startWorkspaceRestore, type WorkspaceAutosave } from './workspace';

let store: CullingStore;
let backend: FakeBackend;
let stops: (() => void)[];
let autosave: WorkspaceAutosave;
let restoreEnabled: boolean;
const state = () => store.getState();
const saved = { activeFolderId: 'f2', activeFilter: 'keep', currentAssetIndex: 4, savedAt: 1 };

beforeEach(() => {
  vi.useFakeTimers({ now: 10_000 });
  store = createCullingStore();
  backend = fakeBackend();
  restoreEnabled = true;
  backend.on('save_emergency_data', () => null);
  backend.on('load_emergency_data', () => saved);
  autosave = startWorkspaceAutosave(store, backend.invoke);
  stops = [
    autosave.stop,
    startWorkspaceRestore({ store, invoke: backend.invoke, restoreEnabled: () => Promise.resolve(restoreEnabled) }),
  ];
});

afterEach(() => {
  stops.forEach((stop) => stop());
  vi.useRealTimers();
});

describe('workspace restore', () => {
  it('brings back the saved folder, filter and photo once the folders are known', async () => {
    state().setFolders([folder('f1'), folder('f2')]);
    await vi.advanceTimersByTimeAsync(0);
    expect(state()).toMatchObject({ activeFolderId: 'f2', activeFilter: 'keep', currentAssetIndex: 4 });
  });

  it.each([
    ['the saved folder was removed', () => backend.on('load_emergency_data', () => ({ ...saved, activeFolderId: 'gone' }))],
    ['nothing was saved', () => backend.on('load_emergency_data', () => { throw { type: 'FileNotFound' }; })],
    ['restoring is switched off', () => (restoreEnabled = false)],
  ])('opens the first folder when %s', async (_, arrange) => {
    arrange();
    state().setFolders([folder('f1'), folder('f2')]);
    await vi.advanceTimersByTimeAsync(0);
    expect(state()).toMatchObject({ activeFolderId: 'f1', activeFilter: 'all' });
  });

  it('reads the saved workspace only once; removing the active folder opens the first remaining one', async () => {
    state().setFolders([folder('f1'), folder('f2')]);
    await vi.advanceTimersByTimeAsync(0);
    state().setFolders([folder('f3'), folder('f1')]);
    await vi.advanceTimersByTimeAsync(0);
    expect(state().activeFolderId).toBe('f3');
    expect(backend.callsOf('load_emergency_data')).toHaveLength(1);
  });
});

describe('workspace autosave', () => {
  it('saves once, a second after the last change, with the position at that moment', async () => {
    state().setFolders([folder('f1')]);
    restoreEnabled = false;
    state().setActiveFolderId('f1');
    state().setCurrentAssetIndex(1);
    await vi.advanceTimersByTimeAsync(600);
    state().setCurrentAssetIndex(2);
    await vi.advanceTimersByTimeAsync(999);
    expect(backend.callsOf('save_emergency_data')).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(backend.callsOf('save_emergency_data')).toEqual([
      {
        filename: 'culling-session',
        data: { activeFolderId: 'f1', activeFilter: 'all', currentAssetIndex: 2, savedAt: 11_600, pendingRatings: [] },
      },
    ]);
  });

  it('saves nothing while no folder is active', async () => {
    state().setActiveFilter('keep');
    await vi.advanceTimersByTimeAsync(2000);
    expect(backend.callsOf('save_emergency_data')).toHaveLength(0);
  });
});

describe('ratings the catalogue has not stored', () => {
  const savedPending = () => backend.callsOf('save_emergency_data').map(({ data }) => (data as { pendingRatings: unknown }).pendingRatings);

  it('are in the record as soon as a write fails, as they grow, and leave it once stored', async () => {
    restoreEnabled = false;
    state().setFolders([folder('f1')]);
    await vi.advanceTimersByTimeAsync(2000);
    const before = backend.callsOf('save_emergency_data').length;
    state().applyRating('a', 'keep');
    // Ratings on their way are not saved on their own: the queue writes them within half a second.
    await vi.advanceTimersByTimeAsync(0);
    expect(backend.callsOf('save_emergency_data')).toHaveLength(before);
    state().ratingsNotWritten('database is locked');
    await vi.advanceTimersByTimeAsync(0);
    state().applyRating('b', 'reject');
    await autosave.settled();
    state().ratingsWritten([
      ['a', { ratingTag: 'keep' }],
      ['b', { ratingTag: 'reject' }],
    ]);
    await autosave.settled();
    expect(savedPending().slice(before)).toEqual([
      [['a', { ratingTag: 'keep' }]],
      [
        ['a', { ratingTag: 'keep' }],
        ['b', { ratingTag: 'reject' }],
      ],
      [],
    ]);
  });

  it('are in the record a save asked for now writes', async () => {
    restoreEnabled = false;
    state().setFolders([folder('f1')]);
    await vi.advanceTimersByTimeAsync(0);
    state().applyRating('a', 'maybe');
    await autosave.saveNow();
    expect(savedPending().at(-1)).toEqual([['a', { ratingTag: 'maybe' }]]);
  });

  it.each([
    ['restoring is on', true, 'f2'],
    ['restoring is switched off', false, 'f1'],
  ])('are queued again at the next start when %s', async (_, enabled, opened) => {
    restoreEnabled = enabled;
    backend.on('load_emergency_data', () => ({
      ...saved,
      pendingRatings: [
        ['a', 'keep'],
        ['b', 'great'],
        'c',
        ['d', { ratingTag: 'reject', stars: 4, colorLabel: 'teal' }],
        ['e', { stars: 9 }],
        ['g', { colorLabel: 'green', stars: 0 }],
      ],
    }));
    state().setFolders([folder('f1'), folder('f2')]);
    await vi.advanceTimersByTimeAsync(0);
    expect([...state().ratingQueue]).toEqual([
      ['a', { ratingTag: 'keep' }],
      ['d', { ratingTag: 'reject', stars: 4 }],
      ['g', { colorLabel: 'green', stars: 0 }],
    ]);
    expect(state().activeFolderId).toBe(opened);
  });
});

describe('the view and the grid position in the workspace', () => {
  it('are saved with the position and brought back at the next start', async () => {
    const { UI_START, useUiStore } = await import('../../../stores/ui');
    useUiStore.setState(UI_START);
    stops.forEach((stop) => stop());
    const withUi = startWorkspaceAutosave(store, backend.invoke, useUiStore);
    stops = [withUi.stop];
    restoreEnabled = false;
    state().setFolders([folder('f1')]);
    state().setActiveFolderId('f1');
    useUiStore.getState().setCullingView('grid');
    useUiStore.getState().setGridTop('f1', 120);
    await vi.advanceTimersByTimeAsync(1000);
    const record = backend.callsOf('save_emergency_data').at(-1)!.data;
    expect(record).toMatchObject({ activeFolderId: 'f1', cullingView: 'grid', gridTop: 120 });

    // The next start.
    useUiStore.setState(UI_START);
    store = createCullingStore();
    backend.on('load_emergency_data', () => JSON.stringify(record));
    stops.push(startWorkspaceRestore({ store, invoke: backend.invoke, ui: useUiStore, restoreEnabled: () => Promise.resolve(true) }));
    state().setFolders([folder('f1')]);
    await vi.advanceTimersByTimeAsync(0);
    expect(useUiStore.getState()).toMatchObject({ cullingView: 'grid', gridTop: { f1: 120 } });
  });

  it.each([
    ['an unknown view and a negative position', { cullingView: 'table', gridTop: -3 }],
    ['an older record without them', {}],
  ])('leave the loupe and no grid position for %s', async (_, extra) => {
    const { UI_START, useUiStore } = await import('../../../stores/ui');
    useUiStore.setState(UI_START);
    backend.on('load_emergency_data', () => ({ ...saved, ...extra }));
    stops.push(startWorkspaceRestore({ store, invoke: backend.invoke, ui: useUiStore, restoreEnabled: () => Promise.resolve(true) }));
    state().setFolders([folder('f2')]);
    await vi.advanceTimersByTimeAsync(0);
    expect(useUiStore.getState()).toMatchObject({ cullingView: 'loupe', gridTop: {} });
  });
});
