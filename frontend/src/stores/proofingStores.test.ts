import { describe, expect, it } from 'vitest';
import { CLIENT_SELECTION_KEY, createClientSelectionStore, offersClientFilter, type ClientSelection } from './clientSelection';
import { createProjectLinkStore, PROJECT_LINKS_KEY, projectLink } from './projectLinks';

const selection = (fields: Partial<ClientSelection> = {}): ClientSelection => ({
  projectId: 'p1',
  projectName: 'Wedding',
  status: 'open',
  selectionLimit: 5,
  submitted: true,
  photos: [{ id: 'ph1', fileName: 'A.jpg', previewUrl: 'https://proof.example/m/1' }],
  syncedAt: '2026-12-15T10:00:00.000Z',
  ...fields,
});

const stored = (key: string) => JSON.parse(localStorage.getItem(key) ?? 'null') as { state: Record<string, unknown> };

describe('the project link store', () => {
  it('keeps only the links in local storage and brings them back in a new store', () => {
    const store = createProjectLinkStore();
    store.getState().linkFolder('f1', { projectId: 'p1', slug: 's1', code: 'ABC123' });
    store.getState().linkFolder('f2', null);
    store.getState().openUpload({ id: 'f1', rootPath: '/photos/f1', displayName: 'f1' });
    expect(stored(PROJECT_LINKS_KEY).state).toEqual({
      linkedByFolderId: { f1: { projectId: 'p1', slug: 's1', code: 'ABC123' }, f2: null },
    });
    const again = createProjectLinkStore().getState();
    expect(again.linkedByFolderId).toEqual({ f1: { projectId: 'p1', slug: 's1', code: 'ABC123' }, f2: null });
    expect(again).toMatchObject({ open: false, folder: null });
  });

  it('opens and closes the upload dialog for a folder', () => {
    const store = createProjectLinkStore();
    store.getState().openUpload({ id: 'f1', rootPath: '/photos/f1', displayName: 'Day one' });
    expect(store.getState()).toMatchObject({ open: true, folder: { id: 'f1', displayName: 'Day one' } });
    store.getState().closeUpload();
    expect(store.getState().open).toBe(false);
  });

  it.each([
    ['a project with an active code', { id: 'p', slug: 's', activeAccessCode: { code: 'K7' } }, { projectId: 'p', slug: 's', code: 'K7' }],
    ['a project without one', { id: 'p', slug: 's', activeAccessCode: null }, { projectId: 'p', slug: 's', code: null }],
  ])('links %s', (_case, project, link) => {
    expect(projectLink(project)).toEqual(link);
  });
});

describe('the client-selection store', () => {
  it('keeps only the selections in local storage and brings them back in a new store', () => {
    const store = createClientSelectionStore();
    store.getState().setSelection('f1', selection());
    store.getState().setSelection('f2', null);
    store.getState().setSyncing(true);
    expect(stored(CLIENT_SELECTION_KEY).state).toEqual({ byFolderId: { f1: selection(), f2: null } });
    const again = createClientSelectionStore().getState();
    expect(again.byFolderId).toEqual({ f1: selection(), f2: null });
    expect(again.syncing).toBe(false);
  });

  it.each([
    ['not JSON', '{nope'],
    ['a record of the wrong shape', JSON.stringify({ state: { byFolderId: ['f1'] }, version: 0 })],
    ['no record', JSON.stringify({ state: {}, version: 0 })],
  ])('starts empty when the stored value is %s', (_case, text) => {
    localStorage.setItem(CLIENT_SELECTION_KEY, text);
    expect(createClientSelectionStore().getState().byFolderId).toEqual({});
  });

  it.each([
    ['submitted with photos', selection(), true],
    ['not submitted yet (still picking)', selection({ submitted: false }), true],
    ['submitted without photos', selection({ photos: [] }), false],
    ['absent', undefined, false],
    ['null', null, false],
  ])('a selection %s offers the client filter: %s', (_case, value, offered) => {
    expect(offersClientFilter(value)).toBe(offered);
  });
});
