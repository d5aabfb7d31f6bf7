// The rating queue: every path from a rating in the culling store to the
// catalogue. Ratings made in quick succession go to the back end together,
// half a second after the last one; what is still queued when the window
// closes, when the page goes away or before stepping to another folder is
// written at once.
import type { QueryClient } from '@tanstack/react-query';
import type { CullingStore } from '../../../stores/culling';
import { errorText } from '../../../lib/errors';
import type { Invoke } from '../../../bridge';

export interface RatingQueueDeps {
  store: CullingStore;
  client: QueryClient;
  invoke: Invoke;
  toastError: (title: string, description: string) => void;
  /** Has `write` run before the window closes (the shell waits for its promise); returns the function that stops it. */
  onWindowClosing: (write: () => Promise<void>) => () => void;
}

/** Milliseconds without a new rating before the queue is written. */
export const RATING_QUIET_MS = 500;

export interface RatingQueue {
  /** Writes what the queue holds now; resolves once the write and the reloads it starts are done. */
  flush(): Promise<void>;
  /** Stops the timer and the listeners; ratings still queued stay in the store. */
  stop(): void;
}

/**
 * Sends every queued rating in one `set_asset_ratings_batch` (the queue is
 * empty from the call on). A failed send is repeated once; a second failure
 * shows "Failed to save ratings" and drops those ratings. Afterwards the
 * lists, counts and folders are reloaded so they show what was stored.
 */
async function writeRatings({ store, client, invoke, toastError }: RatingQueueDeps): Promise<void> {
  const ratings = store.getState().flushRatingQueue();
  if (ratings.length === 0) return;
  try {
    await invoke('set_asset_ratings_batch', { ratings }).catch(() => invoke('set_asset_ratings_batch', { ratings }));
  } catch (error) {
    toastError('Failed to save ratings', errorText(error));
  }
  await Promise.all([
    client.invalidateQueries({ queryKey: ['assets'] }),
    client.invalidateQueries({ queryKey: ['folders'] }),
  ]);
}

/**
 * Starts the queue over `deps.store`: each change of its queued ratings
 * restarts a RATING_QUIET_MS timer that writes them; the window's closing
 * and the page being hidden for good write them at once.
 */
export function startRatingQueue(deps: RatingQueueDeps): RatingQueue {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const flush = () => {
    clearTimeout(timer);
    timer = undefined;
    return writeRatings(deps);
  };
  const stopWatching = deps.store.subscribe((state, previous) => {
    if (state.ratingQueue === previous.ratingQueue) return;
    clearTimeout(timer);
    timer = state.ratingQueue.size > 0 ? setTimeout(() => void flush(), RATING_QUIET_MS) : undefined;
  });
  const onHide = () => void flush();
  window.addEventListener('pagehide', onHide);
  const stopClosing = deps.onWindowClosing(flush);
  return {
    flush,
    stop: () => {
      clearTimeout(timer);
      stopWatching();
      window.removeEventListener('pagehide', onHide);
      stopClosing();
    },
  };
}
