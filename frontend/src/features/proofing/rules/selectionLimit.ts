// The client's selection limit: a whole number from 1 to the number of
// photos uploaded (at least 1).

/** 1 when `value` is not a finite number or below 1, else `value` rounded down and kept within max(1, `maximum`). */
export function clampSelectionLimit(value: unknown, maximum: number): number {
  if (typeof value !== 'number' || !Number.isFinite(value) || value < 1) return 1;
  // The maximum is a count of photos; a fraction of one is not a photo.
  const ceiling = Number.isFinite(maximum) ? Math.max(1, Math.floor(maximum)) : 1;
  return Math.min(Math.floor(value), ceiling);
}
