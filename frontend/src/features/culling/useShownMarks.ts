// The stars and colour label a photo shows: the ones the user gave while the
// catalogue has not stored them yet, else the stored ones.
import type { ColorLabel, PhotoAsset } from '../../records/library';
import { shownPart, useCullingStore } from '../../stores/culling';

export interface ShownMarks {
  stars: number;
  colorLabel: ColorLabel;
}

/** The stars and label `asset` shows (see shownPart); none for no photo. */
export function useShownMarks(asset: PhotoAsset | null | undefined): ShownMarks {
  const stars = useCullingStore((state) => (asset ? shownPart(state, asset.id, 'stars', asset) : 0));
  const colorLabel = useCullingStore((state) => (asset ? shownPart(state, asset.id, 'colorLabel', asset) : 'none'));
  return { stars, colorLabel };
}
