// The bursts store: the open folder's bursts and brackets as the core
// groups them, and which of their stacks are unfolded. Not persisted: the
// groups are read again when a folder opens.
import { create, type StoreApi, type UseBoundStore } from 'zustand';
import type { PhotoGroup } from '../records/analysis';

export interface BurstFields {
  /** The folder the groups belong to; null before any are read. */
  folderId: string | null;
  groups: PhotoGroup[];
  /** The keys (first file) of the stacks shown unfolded. */
  expanded: ReadonlySet<string>;
}

export interface BurstOperations {
  /** Replaces the groups; another folder's groups also fold every stack again. */
  setGroups(folderId: string, groups: PhotoGroup[]): void;
  /** Unfolds the stack `key`, or folds it when it is unfolded. */
  toggleExpanded(key: string): void;
}

export type BurstState = BurstFields & BurstOperations;
export type BurstStore = UseBoundStore<StoreApi<BurstState>>;

/** A new bursts store; the app uses `useBurstStore`. */
export function createBurstStore(): BurstStore {
  return create<BurstState>()((set, get) => ({
    folderId: null,
    groups: [],
    expanded: new Set(),
    setGroups: (folderId, groups) =>
      set(folderId === get().folderId ? { groups } : { folderId, groups, expanded: new Set() }),
    toggleExpanded: (key) => {
      const expanded = new Set(get().expanded);
      if (!expanded.delete(key)) expanded.add(key);
      set({ expanded });
    },
  }));
}

/** The one bursts store every view reads. */
export const useBurstStore = createBurstStore();
