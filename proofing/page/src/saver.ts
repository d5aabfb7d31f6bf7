// Sends the client's pick changes to the service one at a time. A change that
// cannot be sent (no network, a busy or failing service) stays queued and is
// tried again after a growing delay, or at once when the browser comes back
// online; the page shows "not saved yet" meanwhile. The waiting changes are
// kept in a store as well, so the next visit sends what this one could not.
import { ApiError, type ProjectApi } from './api';
import { SaveQueue, retryDelay } from './picks';
import type { WaitingStore } from './waiting';

export interface SaverEvents {
  // Whether changes wait, and whether the last try failed.
  onState(pending: number, failing: boolean): void;
  // The service's picks after the queue ran empty.
  onSaved(picks: string[]): void;
  // The service refused a change for good (the limit, a removed photo, a
  // submitted project): the change is dropped.
  onRefused(photoId: string, error: ApiError): void;
  // The session ended (the code was renewed); changes wait for a new unlock.
  onLocked(): void;
}

export class PickSaver {
  readonly queue = new SaveQueue();
  private running = false;
  private failures = 0;
  private timer: ReturnType<typeof setTimeout> | undefined;
  private readonly resumeNow = () => void this.resume();

  // Takes over the changes `store` kept; they are sent on the first resume().
  constructor(
    private readonly api: ProjectApi,
    private readonly events: SaverEvents,
    private readonly store?: WaitingStore,
  ) {
    for (const change of store?.load() ?? []) this.queue.change(change.photoId, change.picked);
    window.addEventListener('online', this.resumeNow);
  }

  dispose(): void {
    window.removeEventListener('online', this.resumeNow);
    clearTimeout(this.timer);
  }

  change(photoId: string, picked: boolean): void {
    this.queue.change(photoId, picked);
    this.report();
    void this.pump();
  }

  // Tries the waiting changes now.
  resume(): Promise<void> {
    clearTimeout(this.timer);
    this.timer = undefined;
    return this.pump();
  }

  // Forgets the waiting changes: the selection was sent and cannot change.
  discard(): void {
    for (const change of this.queue.waiting()) this.queue.drop(change.photoId);
    this.report();
  }

  // Keeps the queue in the store and tells the page; after every change of it.
  private report(): void {
    this.store?.save(this.queue.waiting());
    this.events.onState(this.queue.size, this.failures > 0);
  }

  private async pump(): Promise<void> {
    if (this.running || this.timer !== undefined) return;
    this.running = true;
    try {
      for (let next = this.queue.next(); next; next = this.queue.next()) {
        const { change, token } = next;
        try {
          const answer = await (change.picked ? this.api.pick : this.api.unpick)(change.photoId);
          this.queue.settle(change, token);
          this.failures = 0;
          if (this.queue.size === 0) this.events.onSaved(answer.picks);
        } catch (error) {
          const failure = error instanceof ApiError ? error : new ApiError(0, String(error));
          if (failure.transient) {
            this.failures += 1;
            this.timer = setTimeout(() => {
              this.timer = undefined;
              void this.pump();
            }, retryDelay(this.failures));
            return;
          }
          if (failure.status === 401) {
            this.events.onLocked();
            return;
          }
          this.queue.drop(change.photoId);
          this.events.onRefused(change.photoId, failure);
        }
        this.report();
      }
    } finally {
      this.running = false;
      this.report();
    }
  }
}
