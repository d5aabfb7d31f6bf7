// The client-selection store: the picks a client made on the website, by
// the folder they were published from, as the last sync brought them and
// the catalogue keeps them (the sync writes them there; this store mirrors
// them), with what the clients said per photo, which person's picks the
// CLIENT view shows and which folders got a new selection.
import { create, type StoreApi, type UseBoundStore } from 'zustand';
import type { StoredPhotoRecord, StoredSelectionRecord } from '../records/proofing';
import { photoNotes, type Person, type PhotoNotes } from './photoNotes';

/** The local-storage key the page kept the selections under before the catalogue did. */
export const CLIENT_SELECTION_KEY = 'loupewise-client-selection';

/** A picked photo as stored. */
export type ClientPhoto = StoredPhotoRecord;

/** A project's selection as synced; photo preview URLs are absolute. */
export type ClientSelection = StoredSelectionRecord;

export interface ClientSelectionState {
  /** Null when the folder has no project or its lookup failed during a sync. */
  byFolderId: Record<string, ClientSelection | null>;
  /** The clients' notes per photo of each folder's selection, made once when the selection arrives. */
  notesByFolderId: Record<string, PhotoNotes>;
  /** The person whose picks the CLIENT view shows, by folder; absent: everyone's. */
  personByFolderId: Record<string, Person>;
  /** Folders whose last sync brought a selection not seen before, until they are opened. */
  newSelectionFolderIds: ReadonlySet<string>;
  /** A sync runs. */
  syncing: boolean;
  setSelection(folderId: string, selection: ClientSelection | null): void;
  /** Replaces every selection with the catalogue's. */
  loadSelections(byFolderId: Record<string, ClientSelection | null>): void;
  setSyncing(syncing: boolean): void;
  /** Shows one person's picks in the folder's CLIENT view; undefined: everyone's. */
  choosePerson(folderId: string, person: Person | undefined): void;
  markNewSelection(folderId: string): void;
  /** The folder was opened: its new selection has been seen. */
  clearNewSelection(folderId: string): void;
}

export type ClientSelectionStore = UseBoundStore<StoreApi<ClientSelectionState>>;

/** True when the folder's selection has at least one photo, submitted or still being picked: the CLIENT filter is offered. */
export function offersClientFilter(selection: ClientSelection | null | undefined): boolean {
  return Array.isArray(selection?.photos) && selection.photos.length > 0;
}

const NO_NOTES: PhotoNotes = new Map();

/** The notes of a stored selection (none for null). */
function notesOf(selection: ClientSelection | null | undefined): PhotoNotes {
  return selection && Array.isArray(selection.photos) ? photoNotes(selection) : NO_NOTES;
}

/** A store; the app holds one, tests make their own. */
export function createClientSelectionStore(): ClientSelectionStore {
  return create<ClientSelectionState>()((set) => ({
    byFolderId: {},
    notesByFolderId: {},
    personByFolderId: {},
    newSelectionFolderIds: new Set(),
    syncing: false,
    setSelection: (folderId, selection) =>
      set((state) => {
        // A person the new selection no longer has falls back to everyone.
        const { [folderId]: person, ...others } = state.personByFolderId;
        const keeps = person !== undefined && selection?.people?.some((entry) => entry.name === person);
        return {
          byFolderId: { ...state.byFolderId, [folderId]: selection },
          notesByFolderId: { ...state.notesByFolderId, [folderId]: notesOf(selection) },
          personByFolderId: keeps ? state.personByFolderId : others,
        };
      }),
    loadSelections: (byFolderId) =>
      set({
        byFolderId,
        notesByFolderId: Object.fromEntries(Object.entries(byFolderId).map(([id, selection]) => [id, notesOf(selection)])),
      }),
    setSyncing: (syncing) => set({ syncing }),
    choosePerson: (folderId, person) =>
      set((state) => {
        const { [folderId]: _before, ...others } = state.personByFolderId;
        return { personByFolderId: person === undefined ? others : { ...others, [folderId]: person } };
      }),
    markNewSelection: (folderId) =>
      set((state) => (state.newSelectionFolderIds.has(folderId) ? {} : { newSelectionFolderIds: new Set(state.newSelectionFolderIds).add(folderId) })),
    clearNewSelection: (folderId) =>
      set((state) => {
        if (!state.newSelectionFolderIds.has(folderId)) return {};
        const next = new Set(state.newSelectionFolderIds);
        next.delete(folderId);
        return { newSelectionFolderIds: next };
      }),
  }));
}

export const useClientSelectionStore = createClientSelectionStore();
