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

describe("the clients' notes and people of a folder", () => {
  const withPeople = (names: (string | null)[]) =>
    selection({
      photos: [{ id: 'ph1', fileName: 'A.jpg', previewUrl: 'https://proof.example/m/1', localAssetId: 'a1' }],
      people: names.map((name) => ({ name, photoIds: ['ph1'], unsureIds: [] })),
      comments: [{ photoId: 'ph1', person: names[0] ?? null, text: 'Nice' }],
    });

  it('are made once when a selection arrives, not on every read', () => {
    const store = createClientSelectionStore();
    store.getState().setSelection('f1', withPeople(['Anna']));
    const notes = store.getState().notesByFolderId.f1!;
    expect(notes.get('a1')).toMatchObject({ pickedBy: ['Anna'], comments: [{ person: 'Anna', text: 'Nice' }] });
    store.getState().setSyncing(true);
    store.getState().markNewSelection('f2');
    expect(store.getState().notesByFolderId.f1).toBe(notes);
    store.getState().loadSelections({ f1: withPeople(['Bo']), f2: null });
    expect(store.getState().notesByFolderId.f1!.get('a1')?.pickedBy).toEqual(['Bo']);
    expect(store.getState().notesByFolderId.f2!.size).toBe(0);
  });

  it.each([
    ['keeps a person the new selection still has', ['Anna', 'Bo'], { f1: 'Bo' }],
    ['goes back to everyone when the person is gone', ['Anna'], {}],
  ])('%s', (_case, names, chosen) => {
    const store = createClientSelectionStore();
    store.getState().setSelection('f1', withPeople(['Anna', 'Bo']));
    store.getState().choosePerson('f1', 'Bo');
    store.getState().setSelection('f1', withPeople(names));
    expect(store.getState().personByFolderId).toEqual(chosen);
  });

  it('tells the unnamed person from everyone', () => {
    const store = createClientSelectionStore();
    store.getState().choosePerson('f1', null);
    expect(store.getState().personByFolderId).toEqual({ f1: null });
    store.getState().choosePerson('f1', undefined);
    expect(store.getState().personByFolderId).toEqual({});
  });
});
