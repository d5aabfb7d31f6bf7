// What the info panel and the overlays draw from a photo's analysis: the
// "possibly blurry" verdict, the tiles the focus overlay tints and the
// histogram's outlines.
import type { PhotoAnalysis } from '../../../records/analysis';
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
