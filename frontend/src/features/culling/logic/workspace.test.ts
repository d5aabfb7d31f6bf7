import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { COMPARE_START, useCompareStore } from '../../../stores/compare';
import { createCullingStore, type CullingStore } from '../../../stores/culling';
import { UI_START, useUiStore } from '../../../stores/ui';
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
  useUiStore.setState(UI_START);
  useCompareStore.setState(COMPARE_START);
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

  // What a record holds of the stars and label filter, and what it brings back.
  it.each([
    ['a record from before the filter existed', undefined, { stars: null, labels: [], blurry: false }],
    ['at least three stars and red or no label', { stars: { count: 3, exactly: false }, labels: ['none', 'red'] }, { stars: { count: 3, exactly: false }, labels: ['red', 'none'], blurry: false }],
    ['exactly five stars', { stars: { count: 5, exactly: true }, labels: [] }, { stars: { count: 5, exactly: true }, labels: [], blurry: false }],
    ['stars out of range and unknown labels', { stars: { count: 9, exactly: true }, labels: ['orange', 'blue'] }, { stars: null, labels: ['blue'], blurry: false }],
    ['not an object', 'three stars', { stars: null, labels: [], blurry: false }],
    ['possibly blurry photos', { stars: null, labels: [], blurry: true }, { stars: null, labels: [], blurry: true }],
    ['a blurry flag that is no boolean', { stars: null, labels: [], blurry: 'yes' }, { stars: null, labels: [], blurry: false }],
  ])('brings back the stars, label and blurry filter of %s', async (_, refinement, expected) => {
    backend.on('load_emergency_data', () => ({ ...saved, refinement }));
    state().setFolders([folder('f1'), folder('f2')]);
    await vi.advanceTimersByTimeAsync(0);
    expect(state()).toMatchObject({ activeFolderId: 'f2', activeFilter: 'keep', refinement: expected });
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
        data: {
          activeFolderId: 'f1',
          activeFilter: 'all',
          refinement: { stars: null, labels: [], blurry: false },
          currentAssetIndex: 2,
          cullingView: 'loupe',
          savedAt: 11_600,
          pendingRatings: [],
        },
      },
    ]);
  });

  it('saves a change of the stars, label and blurry filter', async () => {
    restoreEnabled = false;
    state().setFolders([folder('f1')]);
    await vi.advanceTimersByTimeAsync(2000);
    const before = backend.callsOf('save_emergency_data').length;
    state().setRefinement({ stars: { count: 4, exactly: false }, labels: ['green'], blurry: false });
    await vi.advanceTimersByTimeAsync(1000);
    state().setRefinement({ stars: { count: 4, exactly: false }, labels: ['green'], blurry: true });
    await vi.advanceTimersByTimeAsync(1000);
    const calls = backend.callsOf('save_emergency_data').slice(before);
    expect(calls.map(({ data }) => (data as { refinement: unknown }).refinement)).toEqual([
      { stars: { count: 4, exactly: false }, labels: ['green'], blurry: false },
      { stars: { count: 4, exactly: false }, labels: ['green'], blurry: true },
    ]);
  });

  it('saves nothing while no folder is active', async () => {
    state().setActiveFilter('keep');
    await vi.advanceTimersByTimeAsync(2000);
    expect(backend.callsOf('save_emergency_data')).toHaveLength(0);
  });
});

describe('the compare view in the workspace', () => {
  const view = () => ({ view: useUiStore.getState().cullingView, ids: useCompareStore.getState().paneIds });

  it('is saved a second after it opens, with the compared photos', async () => {
    restoreEnabled = false;
    state().setFolders([folder('f1')]);
    await vi.advanceTimersByTimeAsync(2000);
    const before = backend.callsOf('save_emergency_data').length;
    useCompareStore.getState().openCompare(['a', 'b', 'c']);
    await vi.advanceTimersByTimeAsync(1000);
    expect(backend.callsOf('save_emergency_data').slice(before).map(({ data }) => data)).toMatchObject([
      { cullingView: 'compare', compareIds: ['a', 'b', 'c'] },
    ]);
  });

  it.each([
    ['brings back the compared photos', { cullingView: 'compare', compareIds: ['a', 'b'] }, { view: 'compare', ids: ['a', 'b'] }],
    ['shows the loupe for one compared photo', { cullingView: 'compare', compareIds: ['a', 7] }, { view: 'loupe', ids: [] }],
    ['shows the loupe for compared ids that are not a list', { cullingView: 'compare', compareIds: 'a,b' }, { view: 'loupe', ids: [] }],
    ['ignores a view it does not know', { cullingView: 'film' }, { view: 'loupe', ids: [] }],
    ['shows the loupe for an older record', {}, { view: 'loupe', ids: [] }],
  ])('%s at the next start', async (_, record, expected) => {
    backend.on('load_emergency_data', () => ({ ...saved, ...record }));
    state().setFolders([folder('f1'), folder('f2')]);
    await vi.advanceTimersByTimeAsync(0);
    expect(state().activeFolderId).toBe('f2');
    expect(view()).toEqual(expected);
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

describe('the grid position in the workspace', () => {
  it('is saved with the grid view, for the open folder', async () => {
    restoreEnabled = false;
    state().setFolders([folder('f1')]);
    await vi.advanceTimersByTimeAsync(2000);
    const before = backend.callsOf('save_emergency_data').length;
    useUiStore.getState().setCullingView('grid');
    useUiStore.getState().setGridTop('f1', 120);
    useUiStore.getState().setGridTop('other', 7);
    await vi.advanceTimersByTimeAsync(1000);
    expect(backend.callsOf('save_emergency_data').slice(before).map(({ data }) => data)).toMatchObject([
      { activeFolderId: 'f1', cullingView: 'grid', gridTop: 120 },
    ]);
  });

  it.each([
    ['brings back the grid at its position', { cullingView: 'grid', gridTop: 120 }, { cullingView: 'grid', gridTop: { f2: 120 } }],
    ['leaves out a position that is not a whole number from 0', { cullingView: 'grid', gridTop: -3 }, { cullingView: 'grid', gridTop: {} }],
    ['shows the loupe without a position for an older record', {}, { cullingView: 'loupe', gridTop: {} }],
  ])('%s at the next start', async (_, record, expected) => {
    backend.on('load_emergency_data', () => ({ ...saved, ...record }));
    state().setFolders([folder('f1'), folder('f2')]);
    await vi.advanceTimersByTimeAsync(0);
    expect(useUiStore.getState()).toMatchObject(expected);
  });
});
