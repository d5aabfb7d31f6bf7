// The rating queue's writer: ratings made in quick succession go to the back
// end together, about half a second after the last key press.
import type { QueryClient } from '@tanstack/react-query';
import type { CullingStore } from '../../../stores/culling';
import { errorText } from '../../../lib/errors';
import type { Invoke } from '../../../bridge';

export interface RatingQueueDeps {
  store: CullingStore;
  client: QueryClient;
  invoke: Invoke;
  toastError: (title: string, description: string) => void;
}

/** Milliseconds between two looks at the queue, and the quiet time before it is written. */
export const RATING_TICK_MS = 500;

/**
 * Sends every queued rating in one `set_asset_ratings_batch` (the queue is
 * empty from the call on). A failed send is repeated once; a second failure
 * shows "Failed to save ratings" and drops those ratings. Afterwards the
 * lists, counts and folders are reloaded so they show what was stored.
 */
export async function flushRatings({ store, client, invoke, toastError }: RatingQueueDeps): Promise<void> {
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

/** Starts the timer that writes the queue once no rating came for 500 ms; returns the function that stops it. */
export function startRatingQueue(deps: RatingQueueDeps): () => void {
  const timer = setInterval(() => {
    const { ratingQueue, lastFlushTime } = deps.store.getState();
    if (ratingQueue.size > 0 && Date.now() - lastFlushTime > RATING_TICK_MS) void flushRatings(deps);
  }, RATING_TICK_MS);
  return () => clearInterval(timer);
}
