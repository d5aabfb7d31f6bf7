// The client-selection store: the picks a client made on the website, by
// the folder they were published from, as the last sync brought them and
// the catalogue keeps them (the sync writes them there; this store mirrors
// them).
import { create, type StoreApi, type UseBoundStore } from 'zustand';
import type { StoredPhotoRecord, StoredSelectionRecord } from '../records/proofing';

/** The local-storage key the page kept the selections under before the catalogue did. */
export const CLIENT_SELECTION_KEY = 'loupewise-client-selection';

/** A picked photo as stored. */
export type ClientPhoto = StoredPhotoRecord;

/** A project's selection as synced; photo preview URLs are absolute. */
export type ClientSelection = StoredSelectionRecord;

export interface ClientSelectionState {
  /** Null when the folder has no project or its lookup failed during a sync. */
  byFolderId: Record<string, ClientSelection | null>;
  /** A sync runs. */
  syncing: boolean;
  setSelection(folderId: string, selection: ClientSelection | null): void;
  /** Replaces every selection with the catalogue's. */
  loadSelections(byFolderId: Record<string, ClientSelection | null>): void;
  setSyncing(syncing: boolean): void;
}

export type ClientSelectionStore = UseBoundStore<StoreApi<ClientSelectionState>>;

/** True when the folder's selection has at least one photo, submitted or still being picked: the CLIENT filter is offered. */
export function offersClientFilter(selection: ClientSelection | null | undefined): boolean {
  return Array.isArray(selection?.photos) && selection.photos.length > 0;
}

/** A store; the app holds one, tests make their own. */
export function createClientSelectionStore(): ClientSelectionStore {
  return create<ClientSelectionState>()((set) => ({
    byFolderId: {},
    syncing: false,
    setSelection: (folderId, selection) => set((state) => ({ byFolderId: { ...state.byFolderId, [folderId]: selection } })),
    loadSelections: (byFolderId) => set({ byFolderId }),
    setSyncing: (syncing) => set({ syncing }),
  }));
}

export const useClientSelectionStore = createClientSelectionStore();
