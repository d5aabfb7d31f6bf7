// The rating queue: every path from a rating (flag, stars, colour label) in
// the culling store to the catalogue. A rating goes out at most half a second after the first rating
// still waiting, however many keys follow; what is still queued when the
// window closes, when the page goes away or before stepping to another
// folder is written at once. A write that fails keeps its ratings queued
// and is tried again, later each time, until the catalogue takes them.
import type { CullingStore, RatingPair } from '../../../stores/culling';
import { errorText } from '../../../lib/errors';
import type { Invoke } from '../../../bridge';
import type { ColorLabel, RatingTag } from '../../../records/library';

export interface RatingQueueDeps {
  store: CullingStore;
  invoke: Invoke;
  /** Tells the user that `count` ratings were not stored because their photos are no longer in the catalogue. */
  tellNotRated: (count: number) => void;
  /** The reason shown while a write has gone SLOW_WRITE_MS without an answer. */
  slowReason: () => string;
  /** Has `write` run before the window closes (the shell waits for its promise); returns the function that stops it. */
  onWindowClosing: (write: () => Promise<void>) => () => void;
}

/** Longest wait, in milliseconds, between the first rating still queued and the write that carries it. */
export const RATING_FLUSH_MS = 500;
/** A write without an answer for this long counts as not saved yet (the catalogue may wait out a lock). */
export const SLOW_WRITE_MS = 1000;
/** Wait before the first retry of a failed write; it doubles with each failure in a row. */
export const RETRY_FIRST_MS = 500;
/** Longest wait between two retries. */
export const RETRY_MAX_MS = 30_000;

/** The parts of `ratings` by kind, each written by its command; resolves to each write's photos not rated. */
function writeParts(invoke: Invoke, ratings: readonly RatingPair[]): Promise<readonly string[][]> {
  const flags = ratings.flatMap(([id, parts]) => (parts.ratingTag === undefined ? [] : [[id, parts.ratingTag] as [string, RatingTag]]));
  const stars = ratings.flatMap(([id, parts]) => (parts.stars === undefined ? [] : [[id, parts.stars] as [string, number]]));
  const labels = ratings.flatMap(([id, parts]) =>
    parts.colorLabel === undefined ? [] : [[id, parts.colorLabel] as [string, ColorLabel]],
  );
  const writes: Promise<{ notRatedIds: string[] }>[] = [];
  if (flags.length > 0) writes.push(invoke('set_asset_ratings_batch', { ratings: flags }));
  if (stars.length > 0) writes.push(invoke('set_asset_stars_batch', { stars }));
  if (labels.length > 0) writes.push(invoke('set_asset_labels_batch', { labels }));
  return Promise.all(writes).then((answers) => answers.map((answer) => answer.notRatedIds));
}

/** The wait before the next try after `failures` failed writes in a row (at least one). */
export function retryDelay(failures: number): number {
  return Math.min(RETRY_MAX_MS, RETRY_FIRST_MS * 2 ** Math.max(0, failures - 1));
}

export interface RatingQueue {
  /** Writes what the queue holds now (after a write under way); resolves once it has ended. */
  flush(): Promise<void>;
  /** Stops the timer and the listeners; ratings still queued stay in the store. */
  stop(): void;
}

/**
 * Starts the queue over `deps.store`. The first rating queued while no write
 * is due schedules one RATING_FLUSH_MS later; later ratings join it. One
 * write is under way at a time and carries every queued rating; one that
 * comes due during another follows it at once. After a failure the next
 * write waits retryDelay(failures), new ratings included, unless a write is
 * asked for; the store holds the failure for the views, and so it does for a
 * write unanswered after SLOW_WRITE_MS. Ratings the core
 * reports as not rated (their photos are gone) leave the queue and are
 * reported.
 */
export function startRatingQueue(deps: RatingQueueDeps): RatingQueue {
  const { store, invoke } = deps;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let failures = 0;
  let stopped = false;
  // The write under way, and an asked-for write waiting behind it.
  let writing: Promise<void> | null = null;
  let following: Promise<void> | null = null;
  // Whether the timer came due while a write was under way.
  let dueDuringWrite = false;

  const schedule = (ms: number) => {
    clearTimeout(timer);
    timer = stopped ? undefined : setTimeout(tick, ms);
  };

  /** Sends the whole queue once; resolves whether the catalogue took it. A failure schedules the retry. */
  async function writeOnce(): Promise<boolean> {
    const ratings = [...store.getState().ratingQueue] as RatingPair[];
    if (ratings.length === 0) return true;
    const notRated = new Set<string>();
    const slow = setTimeout(() => store.getState().ratingsNotWritten(deps.slowReason()), SLOW_WRITE_MS);
    try {
      for (const ids of await writeParts(invoke, ratings)) for (const id of ids) notRated.add(id);
    } catch (error) {
      failures += 1;
      store.getState().ratingsNotWritten(errorText(error));
      schedule(retryDelay(failures));
      return false;
    } finally {
      clearTimeout(slow);
    }
    failures = 0;
    // What the catalogue stored reaches the views through "ratings://changed"
    // (see ratingPatch), which the core sends before it answers.
    store.getState().ratingsWritten(ratings);
    if (notRated.size > 0) deps.tellNotRated(notRated.size);
    return true;
  }

  function startWrite(): Promise<void> {
    dueDuringWrite = false;
    const current: Promise<void> = writeOnce().then((stored) => {
      writing = null;
      // Ratings whose half second ran out meanwhile go now; after a failure the retry waits.
      if (stored && dueDuringWrite && !following) void startWrite();
    });
    writing = current;
    return current;
  }

  function tick() {
    timer = undefined;
    if (writing) dueDuringWrite = true;
    else void startWrite();
  }

  function flush(): Promise<void> {
    clearTimeout(timer);
    timer = undefined;
    if (!writing) return startWrite();
    following ??= writing.then(() => {
      following = null;
      return startWrite();
    });
    return following;
  }

  const stopWatching = store.subscribe((state, previous) => {
    if (state.ratingQueue === previous.ratingQueue || state.ratingQueue.size === 0) return;
    // A write already due (the half-second one or a retry) takes the new ratings with it.
    if (timer === undefined) schedule(RATING_FLUSH_MS);
  });
  const onHide = () => void flush();
  window.addEventListener('pagehide', onHide);
  const stopClosing = deps.onWindowClosing(flush);
  return {
    flush,
    stop: () => {
      stopped = true;
      clearTimeout(timer);
      timer = undefined;
      stopWatching();
      window.removeEventListener('pagehide', onHide);
      stopClosing();
    },
  };
}
