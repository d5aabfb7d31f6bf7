// Positions in a list of photos.

/** `index` clamped into the list (0 for an empty list). */
export function clampIndex(index: number, count: number): number {
  if (count === 0) return 0;
  return Math.min(count - 1, Math.max(0, index));
}
