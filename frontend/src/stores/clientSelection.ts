// The client-selection store ("loupewise-client-selection" in local storage,
// only `byFolderId` kept): the picks a client made on the website, by the
// folder they were published from, as the last sync brought them.
import { create, type StoreApi, type UseBoundStore } from 'zustand';
import { persist } from 'zustand/middleware';
import type { ClientSelectionRecord, ProjectPhotoRecord } from '../records/proofing';
import { persistFolderRecord } from './persisted';

export const CLIENT_SELECTION_KEY = 'loupewise-client-selection';

/** A project's selection as synced; photo preview URLs are absolute. */
/** A picked photo as stored; selections synced before asset ids travelled lack them. */
export type ClientPhoto = Pick<ProjectPhotoRecord, 'id' | 'fileName' | 'previewUrl'> & Partial<Pick<ProjectPhotoRecord, 'assetId' | 'localAssetId'>>;

export interface ClientSelection extends Omit<ClientSelectionRecord, 'photos'> {
  photos: ClientPhoto[];
  /** ISO 8601 time of the sync. */
  syncedAt: string;
}

export interface ClientSelectionState {
  /** Null when the folder has no project or its lookup failed during a sync. */
  byFolderId: Record<string, ClientSelection | null>;
  /** A sync runs (not persisted). */
  syncing: boolean;
  setSelection(folderId: string, selection: ClientSelection | null): void;
  setSyncing(syncing: boolean): void;
}

export type ClientSelectionStore = UseBoundStore<StoreApi<ClientSelectionState>>;

/** True when the folder's selection has at least one photo, submitted or still being picked: the CLIENT filter is offered. */
export function offersClientFilter(selection: ClientSelection | null | undefined): boolean {
  return Array.isArray(selection?.photos) && selection.photos.length > 0;
}

/** A store reading and writing local storage; the app holds one, tests make their own. */
export function createClientSelectionStore(): ClientSelectionStore {
  return create<ClientSelectionState>()(
    persist(
      (set) => ({
        byFolderId: {},
        syncing: false,
        setSelection: (folderId, selection) => set((state) => ({ byFolderId: { ...state.byFolderId, [folderId]: selection } })),
        setSyncing: (syncing) => set({ syncing }),
      }),
      persistFolderRecord<ClientSelectionState, 'byFolderId'>(CLIENT_SELECTION_KEY, 'byFolderId'),
    ),
  );
}

export const useClientSelectionStore = createClientSelectionStore();
