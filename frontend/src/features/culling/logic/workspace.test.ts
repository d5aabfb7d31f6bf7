import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createCullingStore, type CullingStore } from '../../../stores/culling';
import { fakeBackend, type FakeBackend } from '../../../testing/fakeBackend';
import { folder } from '../../../testing/records';
import { startWorkspaceAutosave, startWorkspaceRestore } from './workspace';

let store: CullingStore;
let backend: FakeBackend;
let stops: (() => void)[];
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
  stops = [
    startWorkspaceAutosave(store, backend.invoke),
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
        data: { activeFolderId: 'f1', activeFilter: 'all', currentAssetIndex: 2, savedAt: 11_600 },
      },
    ]);
  });

  it('saves nothing while no folder is active', async () => {
    state().setActiveFilter('keep');
    await vi.advanceTimersByTimeAsync(2000);
    expect(backend.callsOf('save_emergency_data')).toHaveLength(0);
  });
});
