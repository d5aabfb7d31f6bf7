// The client's picks as the page shows them, and the changes not yet saved
// on the service. Picks change on screen at once; the save queue sends them
// one at a time and keeps them until the service has them.

export type PickDecision = 'picked' | 'unpicked' | 'refused';

// What a tap on a photo does: unpick a picked photo, pick one while below
// the limit, else refuse (nothing changes).
export function decidePick(picked: ReadonlySet<string>, photoId: string, limit: number): PickDecision {
  if (picked.has(photoId)) return 'unpicked';
  return picked.size < limit ? 'picked' : 'refused';
}

export interface PickChange {
  photoId: string;
  picked: boolean;
}

// Changes waiting to be saved, in the order they were made; a later change of
// the same photo replaces the earlier one, so only the last wish is sent.
export class SaveQueue {
  private changes: PickChange[] = [];
  private version = new Map<string, number>();
  private counter = 0;

  get size(): number {
    return this.changes.length;
  }

  // The waiting changes, oldest first.
  waiting(): PickChange[] {
    return this.changes.map((c) => ({ ...c }));
  }

  // Records the latest wish for a photo.
  change(photoId: string, picked: boolean): void {
    this.changes = this.changes.filter((c) => c.photoId !== photoId);
    this.changes.push({ photoId, picked });
    this.version.set(photoId, ++this.counter);
  }

  // The change to send next, with a token that tells settle() whether it was
  // replaced while it was on its way.
  next(): { change: PickChange; token: number } | null {
    const change = this.changes[0];
    if (!change) return null;
    return { change, token: this.version.get(change.photoId) ?? 0 };
  }

  // The service holds `change`: drop it unless a newer wish replaced it.
  settle(change: PickChange, token: number): void {
    if (this.version.get(change.photoId) !== token) return;
    this.changes = this.changes.filter((c) => c.photoId !== change.photoId);
    this.version.delete(change.photoId);
  }

  // Drops a change the service refused for good (the limit, a removed photo).
  drop(photoId: string): void {
    this.changes = this.changes.filter((c) => c.photoId !== photoId);
    this.version.delete(photoId);
  }

  // The picks the service holds with the waiting changes applied on top.
  applyTo(servicePicks: Iterable<string>): Set<string> {
    const picked = new Set(servicePicks);
    for (const c of this.changes) {
      if (c.picked) picked.add(c.photoId);
      else picked.delete(c.photoId);
    }
    return picked;
  }
}

// Milliseconds before the next try of a save that failed `failures` times in
// a row: 1 s, 2 s, 4 s… up to 15 s.
export function retryDelay(failures: number): number {
  return Math.min(15000, 1000 * 2 ** Math.max(0, failures - 1));
}
