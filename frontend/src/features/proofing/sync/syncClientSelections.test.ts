import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { ClientSelectionRecord, ProofingProjectRecord, SyncedFolderRecord, SyncProgressEvent } from '../../../records/proofing';
import { createClientSelectionStore, type ClientSelectionStore } from '../../../stores/clientSelection';
import { createProjectLinkStore, type ProjectLinkStore } from '../../../stores/projectLinks';
import { useTaskStore } from '../../../stores/tasks';
import type { ProofingToasts } from '../toasts';
import { startSeenSelections } from './seenSelections';
import { SYNC_TASK_ID, syncClientSelections } from './syncClientSelections';
import { createCullingStore } from '../../../stores/culling';

const SYNCED_AT = new Date('2026-12-15T10:00:00.000Z');

const project = (id: string, fields: Partial<ProofingProjectRecord> = {}): ProofingProjectRecord => ({
  id,
  slug: `slug-${id}`,
  name: `Project ${id}`,
  sourceFolderId: `f-${id}`,
  selectionLimit: 10,
  activeAccessCode: { code: `CODE-${id}` },
  ...fields,
});

const selection = (id: string, submitted: boolean, photoCount: number): ClientSelectionRecord => ({
  projectId: id,
  projectName: `Project ${id}`,
  status: submitted ? 'submitted' : 'open',
  selectionLimit: 10,
  submitted,
  photos: Array.from({ length: photoCount }, (_, i) => ({
    id: `${id}-${i}`,
    fileName: `IMG_${i}.jpg`,
    previewUrl: `https://proof.example/media/${id}/${i}.jpg`,
    assetId: null,
    localAssetId: null,
  })),
});

/** A folder of the sync's answer, with its project and selection. */
const folderOf = (folderId: string, id: string, submitted: boolean, photoCount: number): SyncedFolderRecord => ({
  folderId,
  project: project(id),
  selection: selection(id, submitted, photoCount),
  lookupFailed: false,
});

/** A back end whose sync reports `progress` and then answers `folders` (or fails with it). */
function backend(folders: SyncedFolderRecord[] | (() => Promise<never>), progress: SyncProgressEvent[] = []) {
  const handlers = new Set<(event: SyncProgressEvent) => void>();
  return {
    onSyncProgress: vi.fn((handler: (event: SyncProgressEvent) => void) => {
      handlers.add(handler);
      return () => handlers.delete(handler);
    }),
    sync: vi.fn(async () => {
      for (const event of progress) handlers.forEach((handler) => handler(event));
      return typeof folders === 'function' ? folders() : folders;
    }),
    listening: () => handlers.size,
  };
}

let links: ProjectLinkStore;
let selections: ClientSelectionStore;
let toasts: { [K in keyof ProofingToasts]: ReturnType<typeof vi.fn> };

beforeEach(() => {
  links = createProjectLinkStore();
  selections = createClientSelectionStore();
  useTaskStore.setState({ tasks: [] });
  toasts = { loading: vi.fn(() => 'toast-1'), success: vi.fn(), info: vi.fn(), error: vi.fn() };
});

function sync(api: ReturnType<typeof backend>) {
  return syncClientSelections({
    api,
    links,
    selections,
    tasks: useTaskStore,
    toasts: toasts as unknown as ProofingToasts,
    now: () => SYNCED_AT,
  });
}

const task = () => useTaskStore.getState().tasks.find((t) => t.id === SYNC_TASK_ID);
const shown = () =>
  (['success', 'info', 'error'] as const).flatMap((kind) => toasts[kind].mock.calls.map(([text, options]) => ({ kind, text, ...options })));

describe('the outcome of a sync', () => {
  it.each<[string, SyncedFolderRecord[], object]>([
    ['no linked project', [], { kind: 'info', text: 'No linked website projects yet — upload first', id: 'toast-1' }],
    [
      'submitted picks',
      [folderOf('f1', 'a', true, 3), folderOf('f2', 'b', true, 2), folderOf('f3', 'c', false, 0)],
      { kind: 'success', text: 'Synced 2 projects · 5 photos', description: 'Project a · 3 · Project b · 2', id: 'toast-1' },
    ],
    [
      'one photo of one project, counted in the singular',
      [folderOf('f1', 'a', true, 1)],
      { kind: 'success', text: 'Synced 1 project · 1 photo', description: 'Project a · 1', id: 'toast-1' },
    ],
    [
      'picks still being made beside submitted ones',
      [folderOf('f1', 'a', false, 0), folderOf('f2', 'b', true, 2), folderOf('f3', 'c', false, 4)],
      { kind: 'success', text: 'Synced 2 projects · 6 photos', description: 'Project b · 2 · Project c · 4 in progress', id: 'toast-1' },
    ],
    [
      'nothing picked and nothing submitted',
      [folderOf('f1', 'a', false, 0), folderOf('f2', 'b', true, 0), folderOf('f3', 'c', false, 0)],
      { kind: 'info', text: 'Client has not submitted selections yet', description: 'Project a · Project c', id: 'toast-1' },
    ],
    [
      'submitted without picks',
      [folderOf('f1', 'a', true, 0), folderOf('f2', 'b', true, 0)],
      { kind: 'info', text: 'Linked projects have no client picks yet', description: 'Project a · Project b', id: 'toast-1' },
    ],
  ])('with %s', async (_case, folders, toast) => {
    const api = backend(folders);
    const running = sync(api);
    expect(toasts.loading).toHaveBeenCalledWith('Syncing client picks…');
    expect(selections.getState().syncing).toBe(true);
    await expect(running).resolves.toMatchObject({ kind: 'synced' });
    expect(shown()).toEqual([toast]);
    expect(selections.getState().syncing).toBe(false);
    expect(task()).toMatchObject({ kind: 'sync', title: 'Sync client picks', status: 'completed' });
    expect(api.listening()).toBe(0);
  });

  it.each([
    ['the failure text', 'Service paused', 'Service paused'],
    ['the fallback text for a failure without one', {}, 'Failed to sync client selections'],
  ])('fails with %s, storing nothing', async (_case, failure, text) => {
    selections.getState().setSelection('f1', null);
    const api = backend(() => Promise.reject(failure));
    const outcome = await sync(api);
    expect(outcome).toMatchObject({ kind: 'failed' });
    expect(shown()).toEqual([{ kind: 'error', text, id: 'toast-1' }]);
    expect(task()).toMatchObject({ status: 'failed' });
    expect(selections.getState()).toMatchObject({ syncing: false, byFolderId: { f1: null } });
    expect(api.listening()).toBe(0);
  });
});

describe('what a sync stores', () => {
  it('links every folder, stores each selection with the sync time, and shows the progress', async () => {
    await sync(
      backend(
        [folderOf('f1', 'a', true, 1), { ...folderOf('f 2', 'b', true, 2) }],
        [{ processed: 1, total: 2, current: 'Project b' }],
      ),
    );
    expect(links.getState().linkedByFolderId).toEqual({
      f1: { projectId: 'a', slug: 'slug-a', code: 'CODE-a' },
      'f 2': { projectId: 'b', slug: 'slug-b', code: 'CODE-b' },
    });
    expect(selections.getState().byFolderId.f1).toEqual({ ...selection('a', true, 1), syncedAt: '2026-12-15T10:00:00.000Z' });
    expect(task()).toMatchObject({ processed: 2, total: 2 });
  });

  it('stores no selection for a folder whose lookup failed, keeping its link, and a null link for one without a project', async () => {
    links.getState().linkFolder('gone', { projectId: 'old', slug: 'old', code: null });
    links.getState().linkFolder('broken', { projectId: 'kept', slug: 'kept', code: 'K' });
    const outcome = await sync(
      backend([
        { folderId: 'gone', project: null, selection: null, lookupFailed: false },
        { folderId: 'broken', project: null, selection: null, lookupFailed: true },
        folderOf('f3', 'c', true, 1),
      ]),
    );
    expect(outcome).toMatchObject({ kind: 'synced', rows: [{ folderId: 'f3', projectName: 'Project c', count: 1, submitted: true }] });
    expect(selections.getState().byFolderId).toMatchObject({ gone: null, broken: null });
    expect(links.getState().linkedByFolderId.gone).toBeNull();
    expect(links.getState().linkedByFolderId.broken).toEqual({ projectId: 'kept', slug: 'kept', code: 'K' });
  });

  it('completes the task as 1 of 1 when no folder is linked', async () => {
    await sync(backend([]));
    expect(task()).toMatchObject({ status: 'completed', processed: 1, total: 1 });
  });

  it('ignores a second sync while one runs', async () => {
    selections.getState().setSyncing(true);
    const api = backend([]);
    await expect(sync(api)).resolves.toEqual({ kind: 'ignored' });
    expect(api.sync).not.toHaveBeenCalled();
    expect(toasts.loading).not.toHaveBeenCalled();
    expect(selections.getState().syncing).toBe(true);
  });
});

describe('a new selection', () => {
  it('is told in a toast and marks its folder until the folder is opened', async () => {
    const culling = createCullingStore();
    const stop = startSeenSelections({ culling, selections });
    await sync(backend([{ ...folderOf('f1', 'a', true, 2), newSelection: true }, folderOf('f2', 'b', true, 1)]));
    expect(shown()).toContainEqual({ kind: 'success', text: 'New selection from Project a' });
    expect(shown().filter((toast) => toast.text.startsWith('New selection'))).toHaveLength(1);
    expect([...selections.getState().newSelectionFolderIds]).toEqual(['f1']);

    culling.getState().setActiveFolderId('f2');
    expect([...selections.getState().newSelectionFolderIds]).toEqual(['f1']);
    culling.getState().setActiveFolderId('f1');
    expect(selections.getState().newSelectionFolderIds.size).toBe(0);
    stop();
  });

  it('a sync that brings nothing new leaves an earlier mark on', async () => {
    selections.getState().markNewSelection('f1');
    await sync(backend([folderOf('f1', 'a', true, 2)]));
    expect([...selections.getState().newSelectionFolderIds]).toEqual(['f1']);
  });
});
