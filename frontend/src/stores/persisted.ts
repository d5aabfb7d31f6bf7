// Keeping one field of a store in the web view's local storage: only that
// field is written, and a stored value of the wrong shape is ignored.
import { createJSONStorage, type PersistOptions } from 'zustand/middleware';

/** A record keyed by folder id, or null when `value` is not one. */
export function folderRecord(value: unknown): Record<string, unknown> | null {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
}

/**
 * Persist options writing only `field` under `key`; a stored `field` that is
 * not a plain object leaves the start value.
 */
export function persistFolderRecord<S, F extends keyof S & string>(key: string, field: F): PersistOptions<S, Pick<S, F>> {
  return {
    name: key,
    storage: createJSONStorage(() => localStorage),
    partialize: (state) => ({ [field]: state[field] }) as Pick<S, F>,
    merge: (stored, current) => {
      const record = folderRecord(folderRecord(stored)?.[field]);
      return record ? { ...current, [field]: record } : current;
    },
  };
}
