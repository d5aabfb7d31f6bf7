// Loads the grid's cell pictures in the order the grid wants them: the
// visible cells first, then the cells ahead in the scroll direction. A few
// load at a time; a new wish replaces the cells still waiting, so a fast
// scroll never queues pictures of rows already gone. A loaded picture stays
// in the web engine's cache; only its address is remembered here.

export interface CellLoader {
  /** Replaces the waiting pictures with `urls`, in the order to load them; those loaded or loading are left out. */
  want(urls: readonly string[]): void;
  /** Whether `url` has loaded (and can be drawn at once). */
  isReady(url: string): boolean;
  /** Whether `url` failed to load. */
  failed(url: string): boolean;
  /** Calls `listener` after a picture has loaded or failed; returns the function that stops it. */
  subscribe(listener: () => void): () => void;
}

export interface CellLoaderOptions {
  /** Loads one picture; resolves when it is decoded, rejects when it cannot be. */
  load: (url: string) => Promise<void>;
  /** Pictures loading at once. */
  concurrency?: number;
  /** Most addresses remembered as loaded or failed; the oldest are forgotten first. */
  remembered?: number;
}

/** Loads and decodes a picture through the web engine. */
export function loadPicture(url: string): Promise<void> {
  const image = new Image();
  image.decoding = 'async';
  image.src = url;
  return image.decode();
}

/** A new loader. */
export function createCellLoader({ load, concurrency = 6, remembered = 4000 }: CellLoaderOptions): CellLoader {
  // Loaded (true) or failed (false), oldest first.
  const done = new Map<string, boolean>();
  const loading = new Set<string>();
  let waiting: string[] = [];
  const listeners = new Set<() => void>();

  function finish(url: string, ok: boolean) {
    loading.delete(url);
    done.set(url, ok);
    while (done.size > remembered) done.delete(done.keys().next().value!);
    for (const listener of listeners) listener();
    pump();
  }

  function pump() {
    while (loading.size < concurrency && waiting.length > 0) {
      const url = waiting.shift()!;
      if (done.has(url) || loading.has(url)) continue;
      loading.add(url);
      load(url).then(
        () => finish(url, true),
        () => finish(url, false),
      );
    }
  }

  return {
    want(urls) {
      waiting = urls.filter((url) => !done.has(url) && !loading.has(url));
      pump();
    },
    isReady: (url) => done.get(url) === true,
    failed: (url) => done.get(url) === false,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
