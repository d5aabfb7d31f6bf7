// Ratings still queued when the window closes: the shell calls
// `window.loupewiseFlushRatings()` while closing and waits for its promise;
// the page also writes them when it is hidden for good.

declare global {
  interface Window {
    loupewiseFlushRatings?: () => Promise<void>;
  }
}

/** Exposes `flush` to the shell and runs it on page hide; returns the function that removes both. */
export function installCloseFlush(flush: () => Promise<void>): () => void {
  const onHide = () => void flush();
  window.loupewiseFlushRatings = flush;
  window.addEventListener('pagehide', onHide);
  return () => {
    if (window.loupewiseFlushRatings === flush) delete window.loupewiseFlushRatings;
    window.removeEventListener('pagehide', onHide);
  };
}
