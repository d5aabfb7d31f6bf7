// Selecting photos: the mouse and key gestures that change the selection
// and the photo on screen together, the follower that keeps the selection
// inside the list and around the current photo, and the photos a rating
// action applies to.
import type { CullingFields, CullingStore } from '../../../stores/culling';
import {
  all,
  followed,
  only,
  rangeTo,
  selectedInOrder,
  toggled,
  type Selected,
  type Selection,
  type SelectionStore,
} from '../../../stores/selection';

export interface SelectingDeps {
  culling: CullingStore;
  selection: SelectionStore;
  /**
   * The photos the view shows, in list order: Shift ranges and Ctrl+A take
   * these only (a folded stack gives its shown frame). The whole list when absent.
   */
  shown?: () => readonly string[];
}

/** The photos a range or Ctrl+A selects from. */
function shownOrder(deps: SelectingDeps): readonly string[] {
  return deps.shown?.() ?? deps.culling.getState().assetIds;
}

/** The id of the photo on screen; null without one. */
export function currentId(state: CullingFields): string | null {
  return state.assetIds[state.currentAssetIndex] ?? null;
}

/** Stores `selected` and puts its current photo on screen. */
function apply({ culling, selection }: SelectingDeps, selected: Selected): void {
  selection.getState().setSelection(selected);
  const state = culling.getState();
  if (selected.current === null) return;
  const index = state.assetIds.indexOf(selected.current);
  if (index >= 0 && index !== state.currentAssetIndex) state.goToIndex(index);
}

/** The modifier keys of a click or key press that change what it selects. */
export interface Modifiers {
  shift?: boolean;
  /** Ctrl, or Command on macOS. */
  toggle?: boolean;
}

/** A click on the photo `id`: only it; with Ctrl it is added or taken out; with Shift the range from the anchor. */
export function clickPhoto(deps: SelectingDeps, id: string, { shift = false, toggle = false }: Modifiers = {}): void {
  const state = deps.culling.getState();
  if (!state.assetIds.includes(id)) return;
  const selection = deps.selection.getState();
  if (shift) apply(deps, rangeTo(selection, shownOrder(deps), id));
  else if (toggle) apply(deps, toggled(selection, shownOrder(deps), currentId(state), id));
  else apply(deps, only(id));
}

/**
 * Moves the photo on screen to `index` (clamped into the list): alone
 * selected, or with Shift the range from the anchor to it. Nothing in an
 * empty list.
 */
export function moveTo(deps: SelectingDeps, index: number, { shift = false }: Modifiers = {}): void {
  const { assetIds } = deps.culling.getState();
  if (assetIds.length === 0) return;
  const id = assetIds[Math.min(assetIds.length - 1, Math.max(0, index))]!;
  apply(deps, shift ? rangeTo(deps.selection.getState(), shownOrder(deps), id) : only(id));
}

/** Ctrl+A: every photo the view shows. */
export function selectAll(deps: SelectingDeps): void {
  const state = deps.culling.getState();
  apply(deps, all(shownOrder(deps), currentId(state)));
}

/** Esc: only the photo on screen. */
export function selectCurrentOnly(deps: SelectingDeps): void {
  apply(deps, only(currentId(deps.culling.getState())));
}

/**
 * The photos a rating action applies to: the selected photos of the list
 * when there are several, else the photo on screen; none without one.
 */
export function ratingTargets(state: CullingFields, selection: Selection): string[] {
  const current = state.currentAsset?.id ?? currentId(state);
  if (current === null) return [];
  const selected = selectedInOrder(selection, state.assetIds);
  return selected.length > 1 && selected.includes(current) ? selected : [current];
}

/** Keeps the selection inside the list and around the photo on screen; returns the stop function. */
export function startSelectionFollower({ culling, selection }: SelectingDeps): () => void {
  const follow = (state: CullingFields) => {
    const now = selection.getState();
    const next = followed(now, state.assetIds, currentId(state));
    if (next !== now && (next.ids !== now.ids || next.anchor !== now.anchor)) now.setSelection(next);
  };
  follow(culling.getState());
  return culling.subscribe((state, before) => {
    if (state.assetIds !== before.assetIds || state.currentAssetIndex !== before.currentAssetIndex) follow(state);
  });
}
