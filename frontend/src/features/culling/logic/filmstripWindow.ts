// The filmstrip's arithmetic: which cells are drawn and where the strip
// scrolls to. One cell is 56px plus a 4px gap.

export const CELL_WIDTH = 56;
export const CELL_HEIGHT = 40;
export const CELL_STEP = 60;
/** Cells drawn beyond each edge of the view. */
export const OVERSCAN = 10;
/** Milliseconds without a step after which the strip catches up with the photo on screen. */
export const STEP_PAUSE_MS = 250;

/** The drawn cells [start, end) for the scroll position and viewport width. */
export function visibleRange(scrollLeft: number, viewportWidth: number, count: number): [number, number] {
  const start = Math.max(0, Math.floor(scrollLeft / CELL_STEP) - OVERSCAN);
  const end = Math.min(count, Math.ceil((scrollLeft + viewportWidth) / CELL_STEP) + OVERSCAN);
  return [Math.min(start, end), end];
}

/** The scroll position that centres cell `index` (never before the start). */
export function centredScroll(index: number, viewportWidth: number): number {
  return Math.max(0, index * CELL_STEP - viewportWidth / 2 + CELL_STEP / 2);
}
