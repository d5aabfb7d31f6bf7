// The detail view's zoom rules. Zoom 0 means "fit to the window".

export const FIT = 0;
export const MIN_ZOOM = 0.1;
export const MAX_ZOOM = 8;

/** The zoom after one wheel event with vertical movement `deltaY` (negative is up). */
export function wheelZoom(zoom: number, deltaY: number): number {
  if (zoom === FIT) {
    if (deltaY === 0) return 1;
    return deltaY < 0 ? 1.2 : FIT;
  }
  if (deltaY === 0) return zoom;
  const next = zoom + (deltaY < 0 ? 0.1 : -0.1);
  return Math.round(Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, next)) * 100) / 100;
}

/** Double-click: fit becomes 100%, anything else becomes fit. */
export function toggleZoom(zoom: number): number {
  return zoom === FIT ? 1 : FIT;
}

/** The zoom label: null at fit (the view shows "Fit to screen"), else a whole percent. */
export function zoomPercent(zoom: number): string | null {
  return zoom === FIT ? null : `${Math.round(zoom * 100)}%`;
}

/** Where a click lands on the photo shown at fit: the pointer, and the photo's box on screen and natural width. */
export interface FitClick {
  x: number;
  y: number;
  box: { left: number; top: number; width: number; height: number };
  naturalWidth: number;
}

/**
 * The pan that keeps the clicked point of a photo shown at fit under the
 * pointer once it is drawn at `zoom` (the photo is centred, scaled about its
 * centre). No pan when the photo's sizes are unknown.
 */
export function panToClick({ x, y, box, naturalWidth }: FitClick, zoom: number): { x: number; y: number } {
  if (box.width <= 0 || naturalWidth <= 0) return { x: 0, y: 0 };
  const fitScale = box.width / naturalWidth;
  const fromCentre = { x: x - (box.left + box.width / 2), y: y - (box.top + box.height / 2) };
  const factor = 1 - zoom / fitScale;
  return { x: Math.round(fromCentre.x * factor), y: Math.round(fromCentre.y * factor) };
}
