// The rating a photo shows: the one the user gave, while the catalogue has
// not stored it yet, else the stored one; and whether it is still unsaved
// because writes fail.
import type { PhotoAsset, RatingTag } from '../../records/library';
import { shownPart, useCullingStore } from '../../stores/culling';

export interface ShownRating {
  tag: RatingTag | undefined;
  /** Why the shown rating is not stored yet; null when it is stored or simply on its way. */
  notSavedReason: string | null;
}

/** The rating `asset` shows (see shownPart); undefined for no photo. */
export function useShownRating(asset: PhotoAsset | null | undefined): ShownRating {
  const tag = useCullingStore((state) => (asset ? shownPart(state, asset.id, 'ratingTag', asset) : undefined));
  const queued = useCullingStore((state) => (asset ? state.ratingQueue.get(asset.id)?.ratingTag !== undefined : false));
  const error = useCullingStore((state) => state.ratingSaveError);
  return { tag, notSavedReason: queued ? error : null };
}
