// The read cache: every back-end read a view shows goes through one
// QueryClient, keyed by a list of strings.
import { QueryClient } from '@tanstack/react-query';

/** Milliseconds a result counts as fresh. */
export const FRESH_MS = 300_000;
/** Milliseconds a result is kept after the last view stopped using it. */
export const KEPT_MS = 600_000;

/**
 * A new read cache: no reload when the window regains focus, one retry
 * after a failure (queries and mutations alike), results fresh for five
 * minutes and dropped ten minutes after their last use.
 */
export function createQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: { refetchOnWindowFocus: false, retry: 1, staleTime: FRESH_MS, gcTime: KEPT_MS },
      mutations: { retry: 1 },
    },
  });
}
