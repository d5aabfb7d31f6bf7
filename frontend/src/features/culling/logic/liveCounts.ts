// The filter counts follow a rating at once: the cached counts of the
// photo's folder are moved by the change before the back end has it; the
// reload after the write confirms them.
import type { QueryClient } from '@tanstack/react-query';
import { countsKey } from '../../../queries/culling';
import type { RatingCounts, RatingTag } from '../../../records/library';

/** `counts` with one photo moved from `from` to `to` (never below 0); `all` stays. */
export function movedCounts(counts: RatingCounts, from: RatingTag, to: RatingTag): RatingCounts {
  if (from === to) return counts;
  return { ...counts, [from]: Math.max(0, counts[from] - 1), [to]: counts[to] + 1 };
}

/** Moves one photo of `folderId` from `from` to `to` in the cached counts; nothing when they are not loaded. */
export function countRatingChange(client: QueryClient, folderId: string, from: RatingTag, to: RatingTag): void {
  if (from === to || folderId === '') return;
  client.setQueryData<RatingCounts>(countsKey(folderId), (counts) => counts && movedCounts(counts, from, to));
}
