import { describe, expect, it } from 'vitest';
import { createClientSelectionStore, offersClientFilter } from './clientSelection';
import { sampleSelection } from './clientSelection.testing';
import { createProjectLinkStore, projectLink } from './projectLinks';

const selection = sampleSelection;

describe('the project link store', () => {
  it('records lookups and replaces them all with the catalogue\'s links', () => {
    const store = createProjectLinkStore();
    store.getState().linkFolder('f1', { projectId: 'p1', slug: 's1', code: 'ABC123' });
    store.getState().linkFolder('f2', null);
    expect(store.getState().linkedByFolderId).toEqual({ f1: { projectId: 'p1', slug: 's1', code: 'ABC123' }, f2: null });
    store.getState().loadLinks({ f3: null });
    expect(store.getState().linkedByFolderId).toEqual({ f3: null });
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
  it('records syncs and replaces them all with the catalogue\'s selections', () => {
    const store = createClientSelectionStore();
    store.getState().setSelection('f1', selection());
    store.getState().setSelection('f2', null);
    expect(store.getState().byFolderId).toEqual({ f1: selection(), f2: null });
    store.getState().loadSelections({ f3: selection({ submitted: false }) });
    expect(store.getState().byFolderId).toEqual({ f3: selection({ submitted: false }) });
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
