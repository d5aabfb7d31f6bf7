// The rating counts of the active folder under the stars and label filter
// in force, so every count shown follows the filters.
import { useQuery } from '@tanstack/react-query';
import { NO_COUNTS, type RatingCounts } from '../records/library';
import { useCullingStore } from '../stores/culling';
import { countsQuery } from './culling';

/** The active folder's counts under the filters; null while unknown or without a folder. */
export function useActiveCounts(): RatingCounts | null {
  const folderId = useCullingStore((state) => state.activeFolderId);
  const refinement = useCullingStore((state) => state.refinement);
  const { data } = useQuery(countsQuery(folderId, refinement));
  return folderId === null ? null : (data ?? null);
}

/** The active folder's counts under the filters; all 0 while unknown or unreadable. */
export function useRatingCounts(): RatingCounts {
  return useActiveCounts() ?? NO_COUNTS;
}
