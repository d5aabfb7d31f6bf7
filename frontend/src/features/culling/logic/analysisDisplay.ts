// What the info panel and the overlays draw from a photo's analysis: the
// "possibly blurry" verdict, the tiles the focus overlay tints and the
// histogram's outlines.
import type { PhotoAnalysis } from '../../../records/analysis';
import type { PhotoAsset } from '../../../records/library';
import { DEFAULT_BLURRY_BELOW } from '../../../records/settings';

/** Whether the analysed photo scores below `threshold`; false when it has no score. */
export function possiblyBlurry(analysis: PhotoAnalysis | null | undefined, threshold = DEFAULT_BLURRY_BELOW): boolean {
  const score = analysis?.sharpness?.score;
  return score !== undefined && score < threshold;
}

/**
 * For each tile, row by row, whether it is sharp: its value, scored like the
 * photo against the folder's sharpest, reaches `threshold`. None without a
 * score above 0 (nothing in the folder to measure against).
 */
export function sharpTiles(analysis: PhotoAnalysis | null | undefined, threshold = DEFAULT_BLURRY_BELOW): boolean[] {
  const sharpness = analysis?.sharpness;
  if (!sharpness || sharpness.best <= 0 || sharpness.score <= 0) return [];
  // The value that scores 100: the folder's sharpest.
  const reference = (sharpness.best * 100) / sharpness.score;
  return sharpness.tiles.map((value) => (value * 100) / reference >= threshold);
}

/**
 * The outline of `counts` (one per value 0–255) as an SVG path across
 * `width` × `height`, closed along the bottom. The height is scaled to the
 * largest count but those of the two end values, so that clipped pixels do
 * not flatten the rest; they are drawn cut off at the top.
 */
export function histogramPath(counts: readonly number[], width: number, height: number): string {
  if (counts.length < 3) return '';
  const inner = counts.slice(1, -1);
  const peak = Math.max(1, ...inner);
  const step = width / (counts.length - 1);
  const points = counts.map((count, at) => `${(at * step).toFixed(1)},${(height - Math.min(1, count / peak) * height).toFixed(1)}`);
  return `M0,${height} L${points.join(' L')} L${width},${height} Z`;
}

/**
 * The EXIF orientation the picture on screen is turned by, against the
 * preview the core measured: a JPEG file shows turned by its own tag; a
 * RAW file's embedded preview carries none and shows as stored.
 */
export function shownOrientation(asset: Pick<PhotoAsset, 'mediaType' | 'orientation'>): number {
  return asset.mediaType === 'raw' ? 1 : (asset.orientation ?? 1);
}

type Point = [number, number];

/** Where a point of the stored picture (shares of its width and height) shows once turned by EXIF `orientation`. */
const TURNS: Record<number, (u: number, v: number) => Point> = {
  2: (u, v) => [1 - u, v],
  3: (u, v) => [1 - u, 1 - v],
  4: (u, v) => [u, 1 - v],
  5: (u, v) => [v, u],
  6: (u, v) => [1 - v, u],
  7: (u, v) => [1 - v, 1 - u],
  8: (u, v) => [v, 1 - u],
};
const turnOf = (orientation: number | null | undefined) => TURNS[orientation ?? 1] ?? ((u: number, v: number): Point => [u, v]);
const sideways = (orientation: number | null | undefined) => (orientation ?? 1) >= 5 && (orientation ?? 1) <= 8;

/**
 * A grid of `columns` × `rows` flags (row by row, as the stored picture
 * lies) as it shows once the picture is turned by EXIF `orientation`.
 */
export function orientedGrid(
  grid: { columns: number; rows: number; cells: readonly boolean[] },
  orientation: number | null | undefined,
): { columns: number; rows: number; cells: boolean[] } {
  const { columns, rows, cells } = grid;
  const [shownColumns, shownRows] = sideways(orientation) ? [rows, columns] : [columns, rows];
  const turn = turnOf(orientation);
  const shown = new Array<boolean>(cells.length).fill(false);
  cells.forEach((cell, at) => {
    const [u, v] = turn(((at % columns) + 0.5) / columns, (Math.floor(at / columns) + 0.5) / rows);
    shown[Math.floor(v * shownRows) * shownColumns + Math.floor(u * shownColumns)] = cell;
  });
  return { columns: shownColumns, rows: shownRows, cells: shown };
}

/** A rectangle in shares of the stored picture as it shows once the picture is turned by EXIF `orientation`. */
export function orientedArea(
  area: { left: number; top: number; width: number; height: number },
  orientation: number | null | undefined,
): { left: number; top: number; width: number; height: number } {
  const turn = turnOf(orientation);
  const [u1, v1] = turn(area.left, area.top);
  const [u2, v2] = turn(area.left + area.width, area.top + area.height);
  return { left: Math.min(u1, u2), top: Math.min(v1, v2), width: Math.abs(u2 - u1), height: Math.abs(v2 - v1) };
}
