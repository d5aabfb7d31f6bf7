// When a filmstrip cell may show its picture. A thumbnail is often a whole
// camera-sized preview (the catalogue's thumbnail and preview are one file),
// and painting one for the first time makes the web engine decode all of it:
// about half a second for 24 megapixels on a slow machine, during which no
// frame is shown. So new pictures go in one at a time, the one nearest the
// photo on screen first, each after the previous one has been painted, and
// none while the user is stepping: a step then never waits for more than the
// one decode already under way.

export interface GateClock {
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(timer: unknown): void;
  /** Runs `run` once what was drawn so far has been painted. */
  afterPaint(run: () => void): void;
}

export interface ThumbnailGateOptions {
  /** Position of the photo on screen. */
  currentIndex(): number;
  clock?: GateClock;
  /** Milliseconds after which a picture that never loads stops holding up the next. */
  giveUpMs?: number;
  /** How many shown pictures are remembered (a cell drawn again shows its picture at once). */
  remember?: number;
}

export interface ThumbnailGate {
  /** The cell at `index` wants to show `url`; isShown turns true when it may. */
  want(url: string, index: number): void;
  /** The cell no longer wants `url`. */
  drop(url: string): void;
  isShown(url: string): boolean;
  /** `url` has loaded or failed; the next picture follows once it is painted. */
  settled(url: string): void;
  /** The user is stepping: no new picture until release(). */
  hold(): void;
  /** Stepping has paused: new pictures go in again. */
  release(): void;
  /** Calls `listener` whenever a picture is let in; returns the unsubscribe function. */
  subscribe(listener: () => void): () => void;
}

export const browserClock: GateClock = {
  setTimeout: (run, ms) => window.setTimeout(run, ms),
  clearTimeout: (timer) => window.clearTimeout(timer as number),
  afterPaint: (run) => requestAnimationFrame(() => requestAnimationFrame(() => run())),
};

export function createThumbnailGate({
  currentIndex,
  clock = browserClock,
  giveUpMs = 3000,
  remember = 2000,
}: ThumbnailGateOptions): ThumbnailGate {
  const shown = new Set<string>(); // oldest first
  const waiting = new Map<string, number>();
  const listeners = new Set<() => void>();
  let loading: string | null = null;
  let giveUp: unknown = null;
  let held = false;

  function next() {
    if (giveUp !== null) clock.clearTimeout(giveUp);
    giveUp = null;
    loading = null;
    pump();
  }

  function pump() {
    if (loading !== null || held || waiting.size === 0) return;
    const current = currentIndex();
    let nearest: string | null = null;
    let distance = Infinity;
    for (const [url, index] of waiting) {
      if (Math.abs(index - current) < distance) [nearest, distance] = [url, Math.abs(index - current)];
    }
    if (nearest === null) return;
    waiting.delete(nearest);
    shown.add(nearest);
    for (const old of shown) {
      if (shown.size <= remember) break;
      shown.delete(old);
    }
    loading = nearest;
    giveUp = clock.setTimeout(next, giveUpMs);
    listeners.forEach((listener) => listener());
  }

  return {
    want(url, index) {
      if (shown.has(url)) return;
      waiting.set(url, index);
      pump();
    },
    drop(url) {
      waiting.delete(url);
      if (loading === url) next();
    },
    isShown: (url) => shown.has(url),
    settled(url) {
      if (loading !== url) return;
      clock.afterPaint(() => {
        if (loading === url) next();
      });
    },
    hold() {
      held = true;
    },
    release() {
      held = false;
      pump();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
  };
}
