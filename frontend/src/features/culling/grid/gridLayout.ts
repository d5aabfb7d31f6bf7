// The grid's geometry: how many columns fit, which cells a scroll position
// shows, and where the arrow keys, Home, End and the page keys move the
// current photo.

/** Space between two cells and around the grid, in CSS pixels. */
export const GRID_GAP = 8;
/** Height of the caption under a cell's picture (file name and marks), in CSS pixels. */
export const CAPTION_HEIGHT = 36;
/** Rows drawn above and below the visible ones. */
export const OVERSCAN_ROWS = 2;

export interface GridMetrics {
  columns: number;
  /** Width of one cell and the gap after it. */
  columnWidth: number;
  /** Height of one row and the gap after it. */
  rowHeight: number;
}

/** The columns that fit cells of `cellSize` into `width` (at least one), and the row and column pitch. */
export function gridMetrics(width: number, cellSize: number): GridMetrics {
  const columns = Math.max(1, Math.floor((width - GRID_GAP) / (cellSize + GRID_GAP)));
  return { columns, columnWidth: cellSize + GRID_GAP, rowHeight: cellSize + CAPTION_HEIGHT + GRID_GAP };
}

/** The first and end (exclusive) positions of the cells drawn for a scroll position, `overscan` rows around. */
export function drawnRange(
  scrollTop: number,
  height: number,
  { columns, rowHeight }: GridMetrics,
  count: number,
  overscan = OVERSCAN_ROWS,
): { start: number; end: number } {
  const firstRow = Math.max(0, Math.floor(scrollTop / rowHeight) - overscan);
  const endRow = Math.ceil((scrollTop + height) / rowHeight) + overscan;
  return { start: Math.min(count, firstRow * columns), end: Math.min(count, endRow * columns) };
}

/** Whole rows that fit into `height`, at least one. */
export function rowsPerScreen(height: number, { rowHeight }: GridMetrics): number {
  return Math.max(1, Math.floor(height / rowHeight));
}

export type GridKey = 'ArrowLeft' | 'ArrowRight' | 'ArrowUp' | 'ArrowDown' | 'Home' | 'End' | 'PageUp' | 'PageDown';
export const GRID_KEYS: readonly string[] = ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End', 'PageUp', 'PageDown'];

/**
 * Where `key` moves the current photo from `index` in a grid of `count`
 * photos in `columns` columns, `rows` rows a screen. Left and right run on
 * across rows; up and down keep the column and stay put at the first or
 * last row, except that down onto a short last row goes to its last photo;
 * the page keys move a screen of rows and stop at the ends. -1 for an empty grid.
 */
export function gridMove(index: number, count: number, columns: number, rows: number, key: GridKey): number {
  if (count <= 0) return -1;
  const at = Math.min(count - 1, Math.max(0, index));
  const last = count - 1;
  const lastRow = Math.floor(last / columns);
  const row = Math.floor(at / columns);
  const byRows = (by: number) => Math.min(last, Math.min(lastRow, Math.max(0, row + by)) * columns + (at % columns));
  switch (key) {
    case 'ArrowLeft':
      return Math.max(0, at - 1);
    case 'ArrowRight':
      return Math.min(last, at + 1);
    case 'ArrowUp':
      return byRows(-1);
    case 'ArrowDown':
      return byRows(1);
    case 'PageUp':
      return byRows(-rows);
    case 'PageDown':
      return byRows(rows);
    case 'Home':
      return 0;
    case 'End':
      return last;
  }
}

/** The scroll position that brings the row of `index` into view from `scrollTop`; `scrollTop` when it is in view. */
export function scrollToShow(index: number, scrollTop: number, height: number, { columns, rowHeight }: GridMetrics): number {
  const top = Math.floor(index / columns) * rowHeight;
  if (top < scrollTop) return top;
  if (top + rowHeight > scrollTop + height) return Math.max(0, top + rowHeight - height);
  return scrollTop;
}
