// Which photo is on screen for a given list and index.
import type { PhotoAsset } from '../../../records/library';

/** `index` clamped into the list (0 for an empty list). */
export function clampIndex(index: number, count: number): number {
  if (count === 0) return 0;
  return Math.min(count - 1, Math.max(0, index));
}

/**
 * The photo at `index` (clamped): the map's entry, which carries merged
 * preview files, before the raw list entry; null for an empty list.
 */
export function assetAt(
  ids: readonly string[],
  index: number,
  map: ReadonlyMap<string, PhotoAsset>,
  list?: readonly PhotoAsset[],
): PhotoAsset | null {
  const id = ids[clampIndex(index, ids.length)];
  if (id === undefined) return null;
  return map.get(id) ?? list?.find((asset) => asset.id === id) ?? null;
}

/** True when `next` is a different photo, or the same one with other image files. */
export function shownDifferently(before: PhotoAsset | null, next: PhotoAsset | null): boolean {
  if (!before || !next || before.id !== next.id) return before !== next;
  return (
    before.previewCachePath !== next.previewCachePath ||
    before.thumbnailCachePath !== next.thumbnailCachePath ||
    before.remotePreviewUrl !== next.remotePreviewUrl
  );
}

/**
 * Where the photo `kept` lands in `list` (in file-name order, as the back end
 * sends it) after a filter change: its own position when the list holds it,
 * else the first photo after it, else the last one before it; 0 without
 * `kept` or for an empty list.
 */
export function keptIndex(list: readonly PhotoAsset[], kept: PhotoAsset | null): number {
  if (!kept || list.length === 0) return 0;
  const own = list.findIndex((asset) => asset.id === kept.id);
  if (own >= 0) return own;
  const after = list.findIndex((asset) => asset.fileName > kept.fileName);
  return after >= 0 ? after : list.length - 1;
}
