// Which photo is on screen for a given list and index.
import { clampIndex } from '../../../lib/clampIndex';
import type { PhotoAsset } from '../../../records/library';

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

/**
 * Where the photo on screen goes when the list it is in is read again (a
 * rating made it leave a filter, a rescan added photos): to itself when
 * the new list holds it; else to the first photo after it in the old list
 * that the new one holds (the one that followed it), else the nearest
 * before it; else `index` clamped into the new list. Null when the new
 * list is only a first window that holds none of them: the whole list
 * decides.
 */
export function followedIndex(
  before: readonly string[],
  index: number,
  after: readonly string[],
  partial = false,
): number | null {
  const shown = before[index];
  if (shown === undefined) return clampIndex(index, after.length);
  const position = new Map(after.map((id, at) => [id, at]));
  for (let at = index; at < before.length; at += 1) {
    const found = position.get(before[at]!);
    if (found !== undefined) return found;
  }
  if (partial) return null;
  for (let at = index - 1; at >= 0; at -= 1) {
    const found = position.get(before[at]!);
    if (found !== undefined) return found;
  }
  return clampIndex(index, after.length);
}
