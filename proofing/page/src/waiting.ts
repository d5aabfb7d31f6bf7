// The pick changes not yet saved, kept in the browser's storage for each
// project, so a reload or a closed tab does not lose them: the next visit
// sends them.
import type { PickChange } from './picks';

export interface WaitingStore {
  load(): PickChange[];
  save(changes: readonly PickChange[]): void;
}

// The store of one project in localStorage. Where storage is off or full, the
// changes still wait in memory as before.
export function browserStore(slug: string, storage: () => Storage = () => localStorage): WaitingStore {
  const key = `loupewise-waiting-picks:${slug}`;
  return {
    load() {
      try {
        const stored: unknown = JSON.parse(storage().getItem(key) ?? '[]');
        return Array.isArray(stored) ? stored.filter(isChange) : [];
      } catch {
        return [];
      }
    },
    save(changes) {
      try {
        if (changes.length === 0) storage().removeItem(key);
        else storage().setItem(key, JSON.stringify(changes));
      } catch {
        // Nothing to do: the changes are still in the page's queue.
      }
    },
  };
}

function isChange(value: unknown): value is PickChange {
  const change = value as Partial<PickChange> | null;
  return typeof change?.photoId === 'string' && typeof change.picked === 'boolean';
}
