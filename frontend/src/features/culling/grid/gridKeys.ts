// The grid's own keys, taken before the app's bindings while the grid is
// shown: the arrows, Home, End and the page keys move the photo on screen
// in two dimensions over the shown cells, a folded stack one cell (with
// Shift they select the range from the anchor),
// Ctrl+A selects every photo, Esc only the current one, Enter opens the
// current photo in the loupe, Ctrl + and Ctrl − change the cell size.
// Rating keys are left to the bindings; they rate the selection.
import { GRID_CELL } from '../../../stores/ui';
import { moveTo, selectAll, selectCurrentOnly, type SelectingDeps } from '../logic/selecting';
import { shownSlot, type StackView } from '../logic/stacks';
import { GRID_KEYS, gridMove, type GridKey } from './gridLayout';

export interface GridKeyDeps extends SelectingDeps {
  /** Columns and whole rows a screen as the grid lays them out now. */
  layout: () => { columns: number; rows: number };
  /** The list with its stacks folded as the grid shows it. */
  stacks: () => StackView;
  openLoupe: () => void;
  /** Changes the cell size by `by` CSS pixels. */
  resizeCells: (by: number) => void;
}

/** Handles one key press in the grid; returns true when the grid took it. */
export function handleGridKey(event: KeyboardEvent, deps: GridKeyDeps): boolean {
  const ctrl = event.ctrlKey || event.metaKey;
  if (event.altKey) return false;
  const take = (run: () => void) => {
    event.preventDefault();
    event.stopPropagation();
    run();
    return true;
  };
  if (ctrl) {
    if (event.code === 'KeyA' && !event.shiftKey) return take(() => selectAll(deps));
    if (event.key === '+' || event.key === '=' || event.code === 'NumpadAdd') return take(() => deps.resizeCells(GRID_CELL.step));
    if (event.key === '-' || event.code === 'NumpadSubtract') return take(() => deps.resizeCells(-GRID_CELL.step));
    return false;
  }
  if (GRID_KEYS.includes(event.key)) {
    const { currentAssetIndex, assetIds } = deps.culling.getState();
    const { columns, rows } = deps.layout();
    const view = deps.stacks();
    const slot = shownSlot(view, assetIds, currentAssetIndex);
    const target = gridMove(slot, view.shown.length, columns, rows, event.key as GridKey);
    return take(() => {
      if (target >= 0) moveTo(deps, view.shown[target]!, { shift: event.shiftKey });
    });
  }
  if (event.shiftKey) return false;
  if (event.key === 'Escape') return take(() => selectCurrentOnly(deps));
  if (event.key === 'Enter')
    return take(() => {
      if (deps.culling.getState().currentAsset) deps.openLoupe();
    });
  return false;
}
