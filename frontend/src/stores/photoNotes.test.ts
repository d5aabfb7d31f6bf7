import { describe, expect, it } from 'vitest';
import type { StoredSelectionRecord } from '../records/proofing';
import { photoNotes, photosOfPerson } from './photoNotes';

const photo = (id: string, localAssetId: string | null) => ({ id, fileName: `${id}.jpg`, previewUrl: `https://proof.example/${id}`, localAssetId });

const selection: Pick<StoredSelectionRecord, 'photos' | 'people' | 'comments'> = {
  photos: [photo('p1', 'a1'), photo('p2', null), photo('p3', 'a3')],
  people: [
    { name: 'Anna', photoIds: ['p1', 'p2'], unsureIds: ['p3'] },
    { name: null, photoIds: ['p1'], unsureIds: [] },
  ],
  comments: [
    { photoId: 'p1', person: 'Anna', text: '<b>crop</b>' },
    { photoId: 'p9', person: null, text: 'not picked by anyone' },
  ],
};

describe("the clients' notes per photo", () => {
  const notes = photoNotes(selection);

  it('names who picked a photo and who is not sure, under its catalogued id and its web copy', () => {
    expect(notes.get('a1')).toEqual({ pickedBy: ['Anna', null], unsureBy: [], comments: [{ person: 'Anna', text: '<b>crop</b>' }] });
    expect(notes.get('client:p1')).toBe(notes.get('a1'));
    expect(notes.get('a3')).toEqual({ pickedBy: [], unsureBy: ['Anna'], comments: [] });
  });

  it('keeps a pick without a catalogued photo under its web copy only, and leaves out photos nobody picked', () => {
    expect(notes.get('client:p2')?.pickedBy).toEqual(['Anna']);
    expect([...notes.keys()].sort()).toEqual(['a1', 'a3', 'client:p1', 'client:p2', 'client:p3']);
  });

  it('counts a selection from before people as one unnamed client who picked everything', () => {
    const old = photoNotes({ photos: [photo('p1', 'a1')] });
    expect(old.get('a1')).toEqual({ pickedBy: [null], unsureBy: [], comments: [] });
  });
});

describe("one person's picks", () => {
  it.each([
    ['everyone', undefined, ['p1', 'p2', 'p3']],
    ['a named person, "not sure" included', 'Anna', ['p1', 'p2', 'p3']],
    ['the unnamed person', null, ['p1']],
    ['a person the selection no longer has', 'Bob', ['p1', 'p2', 'p3']],
  ])('%s', (_case, person, ids) => {
    expect(photosOfPerson(selection, person).map((entry) => entry.id)).toEqual(ids);
  });
});
