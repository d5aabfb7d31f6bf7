// What the clients said about each photo of a synced selection: who picked
// it, who marked it "not sure" and their comments, by catalogued photo.
// Photo ids of the service are mapped to catalogued photos through the
// selection's photos; a photo stands also under the id of its web copy in
// the CLIENT view.
import { CLIENT_ASSET_PREFIX, type SelectionCommentRecord, type StoredSelectionRecord } from '../records/proofing';

/** A client by name; null for one who gave no name. */
export type Person = string | null;

/** The clients' notes on one photo. */
export interface PhotoNote {
  pickedBy: Person[];
  unsureBy: Person[];
  comments: { person: Person; text: string }[];
}

/** Notes by asset id: the catalogued photo's id and "client:" + the service's photo id. */
export type PhotoNotes = ReadonlyMap<string, PhotoNote>;

const empty = (): PhotoNote => ({ pickedBy: [], unsureBy: [], comments: [] });

/** The people of `selection`; without any, one unnamed person who picked every photo. */
export function selectionPeople(selection: Pick<StoredSelectionRecord, 'people'> & { photos: readonly { id: string }[] }) {
  if (selection.people && selection.people.length > 0) return selection.people;
  return [{ name: null, photoIds: selection.photos.map((photo) => photo.id), unsureIds: [] as string[] }];
}

/** Comments of `selection` that are kept (the list, or none for a selection synced before comments). */
export function selectionComments(selection: Pick<StoredSelectionRecord, 'comments'>): SelectionCommentRecord[] {
  return selection.comments ?? [];
}

/**
 * The notes of `selection` by asset id. Photos not among the selection's
 * photos (a comment on a photo nobody picked) have no asset and are left out.
 */
export function photoNotes(selection: Pick<StoredSelectionRecord, 'photos' | 'people' | 'comments'>): PhotoNotes {
  const byPhotoId = new Map<string, PhotoNote>();
  const note = (photoId: string) => {
    let found = byPhotoId.get(photoId);
    if (!found) byPhotoId.set(photoId, (found = empty()));
    return found;
  };
  for (const person of selectionPeople(selection)) {
    for (const id of person.photoIds) note(id).pickedBy.push(person.name);
    for (const id of person.unsureIds) note(id).unsureBy.push(person.name);
  }
  for (const comment of selectionComments(selection)) note(comment.photoId).comments.push({ person: comment.person, text: comment.text });

  const notes = new Map<string, PhotoNote>();
  for (const photo of selection.photos) {
    const found = byPhotoId.get(photo.id);
    if (!found) continue;
    notes.set(`${CLIENT_ASSET_PREFIX}${photo.id}`, found);
    if (photo.localAssetId) notes.set(photo.localAssetId, found);
  }
  return notes;
}

/** The photos `person` picked or marked "not sure", in the selection's order; everyone's (the union) when undefined or not among its people. */
export function photosOfPerson<P extends { id: string }>(
  selection: Pick<StoredSelectionRecord, 'people'> & { photos: readonly P[] },
  person: Person | undefined,
): P[] {
  if (person === undefined) return [...selection.photos];
  const chosen = selection.people?.find((entry) => entry.name === person);
  if (!chosen) return [...selection.photos];
  const ids = new Set([...chosen.photoIds, ...chosen.unsureIds]);
  return selection.photos.filter((photo) => ids.has(photo.id));
}
