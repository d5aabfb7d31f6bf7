// The filter counts follow a rating at once: the cached counts of the
// photo's folder are moved by the change before the back end has it; the
// rating change the core announces after the write sets them as stored.
import type { QueryClient } from '@tanstack/react-query';
import type { RatingCounts, RatingTag } from '../../../records/library';
import type { RatingParts, RatingRefinement } from '../../../stores/culling';
import { countsFromTally, passesRefinement } from '../../../lib/ratingFilter';

/** `counts` with one photo moved from `from` to `to` (never below 0); `all` stays. */
export function movedCounts(counts: RatingCounts, from: RatingTag, to: RatingTag): RatingCounts {
  if (from === to) return counts;
  return { ...counts, [from]: Math.max(0, counts[from] - 1), [to]: counts[to] + 1 };
}

/** The cached counts of `folderId`, under every stars and label filter read so far: [filter, counts]. */
export function cachedCounts(client: QueryClient, folderId: string): [RatingRefinement, RatingCounts][] {
  return client
    .getQueriesData<RatingCounts>({ queryKey: ['assets', 'counts', folderId] })
    .flatMap(([key, counts]) => (counts && key[3] ? [[key[3] as RatingRefinement, counts]] : []));
}

/**
 * Moves one photo of `folderId`, showing `marks` (its stars and label), from
 * `from` to `to` in the cached counts of every filter it passes; nothing
 * where they are not loaded, nor under a blurry filter (the page does not
 * know whether the photo is in it: the core's change reads those again).
 */
export function countRatingChange(
  client: QueryClient,
  folderId: string,
  marks: Pick<RatingParts, 'stars' | 'colorLabel'>,
  from: RatingTag,
  to: RatingTag,
): void {
  if (from === to || folderId === '') return;
  for (const [refinement, counts] of cachedCounts(client, folderId))
    if (countsFromTally(refinement) && passesRefinement(refinement, marks.stars, marks.colorLabel))
      client.setQueryData<RatingCounts>(['assets', 'counts', folderId, refinement], movedCounts(counts, from, to));
}
