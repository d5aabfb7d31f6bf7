// The stars and colour label a photo shows: the ones the user gave while the
// catalogue has not stored them yet, else the stored ones.
import type { ColorLabel, PhotoAsset } from '../../records/library';
import { useCullingStore } from '../../stores/culling';

export interface ShownMarks {
  stars: number;
  colorLabel: ColorLabel;
}

/** The stars and label `asset` shows, read from the queue of unstored ratings first; none for no photo. */
export function useShownMarks(asset: PhotoAsset | null | undefined): ShownMarks {
  const stars = useCullingStore((state) => (asset ? state.ratingQueue.get(asset.id)?.stars : undefined));
  const colorLabel = useCullingStore((state) => (asset ? state.ratingQueue.get(asset.id)?.colorLabel : undefined));
  return { stars: stars ?? asset?.stars ?? 0, colorLabel: colorLabel ?? asset?.colorLabel ?? 'none' };
}
