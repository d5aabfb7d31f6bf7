// The rating counts of the active folder; all 0 while unknown or unreadable.
import { useQuery } from '@tanstack/react-query';
import { countsQuery } from '../../queries/culling';
import { NO_COUNTS, type RatingCounts } from '../../records/library';
import { useCullingStore } from '../../stores/culling';

export function useRatingCounts(): RatingCounts {
  const folderId = useCullingStore((state) => state.activeFolderId);
  const { data } = useQuery(countsQuery(folderId));
  return folderId === null ? NO_COUNTS : (data ?? NO_COUNTS);
}
