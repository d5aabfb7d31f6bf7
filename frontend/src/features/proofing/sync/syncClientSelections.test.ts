import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createClientSelectionStore, type ClientSelectionStore } from '../../../stores/clientSelection';
import { createProjectLinkStore, type ProjectLinkStore } from '../../../stores/projectLinks';
import { useTaskStore } from '../../../stores/tasks';
import { proofingApi, type ClientSelectionAnswer, type ProofingProject } from '../api/projects';
import { createProofingClient } from '../api/request';
import { createTokenKeeper } from '../api/tokens';
import { fakeFetch, type Answer } from '../testing/fakeFetch';
import type { ProofingToasts } from '../toasts';
import { SYNC_TASK_ID, syncClientSelections } from './syncClientSelections';

const BASE = 'https://proof.example/';
const SYNCED_AT = new Date('2026-12-15T10:00:00.000Z');

const project = (id: string, folderId: string | null, fields: Partial<ProofingProject> = {}): ProofingProject => ({
  id,
  slug: `slug-${id}`,
  name: `Project ${id}`,
  sourceFolderId: folderId,
  selectionLimit: 10,
  activeAccessCode: { code: `CODE-${id}` },
  ...fields,
});

const selection = (id: string, submitted: boolean, photoCount: number): ClientSelectionAnswer => ({
  projectId: id,
  projectName: `Project ${id}`,
  status: submitted ? 'submitted' : 'open',
  selectionLimit: 10,
  submitted,
  photos: Array.from({ length: photoCount }, (_, i) => ({ id: `${id}-${i}`, fileName: `IMG_${i}.jpg`, previewUrl: `/media/${id}/${i}.jpg` })),
});

/**
 * A service double: the project list, each folder's project (an Answer is
 * sent as is, e.g. a failure) and each project's selection.
 */
interface ServiceData {
  projects: ProofingProject[] | Answer;
  byFolder?: Record<string, ProofingProject | null | Answer>;
  selections?: Record<string, ClientSelectionAnswer | Answer>;
}

// A selection has a text status; an answer to send as is has a number.
const isAnswer = (value: unknown): value is Answer =>
  value instanceof Error || typeof (value as { status?: unknown } | null)?.status === 'number';

function service(data: ServiceData) {
  return fakeFetch(({ url }) => {
    const path = url.slice(BASE.length - 1);
    const reply = (value: unknown, field: string): Answer => (isAnswer(value) ? value : { status: 200, body: { [field]: value } });
    const folder = /^\/api\/desktop\/projects\?folderId=(.*)$/.exec(path);
    if (folder) {
      const id = decodeURIComponent(folder[1]!);
      const projects = Array.isArray(data.projects) ? data.projects : [];
      return reply(data.byFolder && id in data.byFolder ? data.byFolder[id] : (projects.find((p) => p.sourceFolderId === id) ?? null), 'project');
    }
    const picks = /^\/api\/desktop\/projects\/([^/]+)\/selection$/.exec(path);
    if (picks) return reply(data.selections?.[decodeURIComponent(picks[1]!)] ?? { status: 404, body: { error: 'Project not found' } }, 'selection');
    if (path === '/api/desktop/projects') return reply(data.projects, 'projects');
    return { status: 404, body: { error: 'no route' } };
  });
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

function sync(data: ServiceData) {
  const double = service(data);
  const client = createProofingClient({
    baseUrl: () => BASE,
    tokens: createTokenKeeper({
      getAccessToken: async () => ({ accessToken: 't', expiresAt: Date.now() + 3_600_000 }),
      refreshAccessToken: async () => ({ accessToken: 't', expiresAt: Date.now() + 3_600_000 }),
    }),
    language: () => 'en',
    fetch: double.fetch,
  });
  const running = syncClientSelections({
    api: proofingApi(client),
    baseUrl: () => BASE,
    links,
    selections,
    tasks: useTaskStore,
    toasts: toasts as unknown as ProofingToasts,
    now: () => SYNCED_AT,
  });
  return { running, seen: double.seen };
}

const task = () => useTaskStore.getState().tasks.find((t) => t.id === SYNC_TASK_ID);
const shown = () =>
  (['success', 'info', 'error'] as const).flatMap((kind) => toasts[kind].mock.calls.map(([text, options]) => ({ kind, text, ...options })));

describe('the outcome of a sync', () => {
  it.each([
    [
      'no linked project',
      { projects: [project('p0', null)] },
      { kind: 'info', text: 'No linked website projects yet — upload first', id: 'toast-1' },
    ],
    [
      'submitted picks',
      {
        projects: [project('a', 'f1'), project('b', 'f2'), project('c', 'f3')],
        selections: { a: selection('a', true, 3), b: selection('b', true, 2), c: selection('c', false, 0) },
      },
      { kind: 'success', text: 'Synced 2 projects · 5 photos', description: 'Project a · 3 · Project b · 2', id: 'toast-1' },
    ],
    [
      'one photo of one project, counted in the singular',
      { projects: [project('a', 'f1')], selections: { a: selection('a', true, 1) } },
      { kind: 'success', text: 'Synced 1 project · 1 photo', description: 'Project a · 1', id: 'toast-1' },
    ],
    [
      'picks still being made beside submitted ones',
      {
        projects: [project('a', 'f1'), project('b', 'f2'), project('c', 'f3')],
        selections: { a: selection('a', false, 0), b: selection('b', true, 2), c: selection('c', false, 4) },
      },
      { kind: 'success', text: 'Synced 2 projects · 6 photos', description: 'Project b · 2 · Project c · 4 in progress', id: 'toast-1' },
    ],
    [
      'nothing picked and nothing submitted',
      {
        projects: [project('a', 'f1'), project('b', 'f2'), project('c', 'f3')],
        selections: { a: selection('a', false, 0), b: selection('b', true, 0), c: selection('c', false, 0) },
      },
      { kind: 'info', text: 'Client has not submitted selections yet', description: 'Project a · Project c', id: 'toast-1' },
    ],
    [
      'submitted without picks',
      { projects: [project('a', 'f1'), project('b', 'f2')], selections: { a: selection('a', true, 0), b: selection('b', true, 0) } },
      { kind: 'info', text: 'Linked projects have no client picks yet', description: 'Project a · Project b', id: 'toast-1' },
    ],
  ])('with %s', async (_case, data, toast) => {
    const { running } = sync(data);
    expect(toasts.loading).toHaveBeenCalledWith('Syncing client picks…');
    expect(selections.getState().syncing).toBe(true);
    await expect(running).resolves.toMatchObject({ kind: 'synced' });
    expect(shown()).toEqual([toast]);
    expect(selections.getState().syncing).toBe(false);
    expect(task()).toMatchObject({ kind: 'sync', title: 'Sync client picks', status: 'completed' });
  });

  it('fails with the failure text when the projects cannot be listed', async () => {
    selections.getState().setSelection('f1', null);
    const { running } = sync({ projects: { status: 503, body: { error: 'Service paused' } } });
    await expect(running).resolves.toEqual({ kind: 'failed', message: 'Service paused' });
    expect(shown()).toEqual([{ kind: 'error', text: 'Service paused', id: 'toast-1' }]);
    expect(task()).toMatchObject({ status: 'failed', error: 'Service paused' });
    expect(selections.getState()).toMatchObject({ syncing: false, byFolderId: { f1: null } });
  });

  it('fails when a selection cannot be read, keeping what was synced before it', async () => {
    const { running } = sync({ projects: [project('a', 'f1'), project('b', 'f2')], selections: { a: selection('a', true, 1) } });
    await expect(running).resolves.toEqual({ kind: 'failed', message: 'Project not found' });
    expect(Object.keys(selections.getState().byFolderId)).toEqual(['f1']);
    expect(task()?.status).toBe('failed');
  });

  it('uses the fallback text for a failure without one', async () => {
    const outcome = await syncClientSelections({
      api: { listProjects: () => Promise.reject({}), findFolderProject: vi.fn(), getSelection: vi.fn() },
      baseUrl: () => BASE,
      links,
      selections,
      tasks: useTaskStore,
      toasts: toasts as unknown as ProofingToasts,
    });
    expect(outcome).toEqual({ kind: 'failed', message: '' });
    expect(shown()).toEqual([{ kind: 'error', text: 'Failed to sync client selections', id: 'toast-1' }]);
  });
});

describe('what a sync stores', () => {
  it('links every folder, stores each selection with absolute preview URLs, and visits a folder once', async () => {
    const absolute = { ...selection('a', true, 1), photos: [{ id: 'x', fileName: 'X.jpg', previewUrl: 'HTTPS://cdn.example/x.jpg' }] };
    const { running, seen } = sync({
      projects: [project('a', 'f1'), project('a-old', 'f1', { activeAccessCode: null }), project('b', 'f 2')],
      selections: { a: absolute, b: selection('b', true, 2) },
    });
    await running;
    expect(seen.filter((r) => r.url.includes('folderId=')).map((r) => r.url)).toEqual([
      'https://proof.example/api/desktop/projects?folderId=f1',
      'https://proof.example/api/desktop/projects?folderId=f%202',
    ]);
    expect(links.getState().linkedByFolderId).toEqual({
      f1: { projectId: 'a', slug: 'slug-a', code: 'CODE-a' },
      'f 2': { projectId: 'b', slug: 'slug-b', code: 'CODE-b' },
    });
    expect(selections.getState().byFolderId.f1).toEqual({ ...absolute, syncedAt: '2026-12-15T10:00:00.000Z' });
    expect(selections.getState().byFolderId['f 2']?.photos.map((p) => p.previewUrl)).toEqual([
      'https://proof.example/media/b/0.jpg',
      'https://proof.example/media/b/1.jpg',
    ]);
    expect(task()).toMatchObject({ processed: 2, total: 2 });
  });

  it('stores no selection for a folder whose lookup fails, and no link and no selection for one without a project', async () => {
    links.getState().linkFolder('gone', { projectId: 'old', slug: 'old', code: null });
    links.getState().linkFolder('broken', { projectId: 'kept', slug: 'kept', code: 'K' });
    const { running } = sync({
      projects: [project('a', 'gone'), project('b', 'broken'), project('c', 'f3')],
      byFolder: { gone: null, broken: { status: 500, text: 'oops' } },
      selections: { c: selection('c', true, 1) },
    });
    await expect(running).resolves.toMatchObject({ kind: 'synced', rows: [{ folderId: 'f3', projectName: 'Project c', count: 1, submitted: true }] });
    expect(selections.getState().byFolderId).toMatchObject({ gone: null, broken: null });
    expect(links.getState().linkedByFolderId.gone).toBeNull();
    // The failed lookup changes no link beyond what the project list said.
    expect(links.getState().linkedByFolderId.broken).toEqual({ projectId: 'b', slug: 'slug-b', code: 'CODE-b' });
  });

  it('completes the task as 1 of 1 when no folder is linked', async () => {
    await sync({ projects: [] }).running;
    expect(task()).toMatchObject({ status: 'completed', processed: 1, total: 1 });
  });

  it('ignores a second sync while one runs', async () => {
    selections.getState().setSyncing(true);
    const { running, seen } = sync({ projects: [] });
    await expect(running).resolves.toEqual({ kind: 'ignored' });
    expect(seen).toEqual([]);
    expect(toasts.loading).not.toHaveBeenCalled();
    expect(selections.getState().syncing).toBe(true);
  });
});
