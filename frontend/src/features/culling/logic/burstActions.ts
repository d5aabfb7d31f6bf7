// The actions on the list's bursts and brackets: folding and unfolding the
// stack on screen, stepping from burst to burst, keeping the photo on
// screen while rejecting the rest of its burst, opening the burst in the
// compare view; and the two picture overlays. Keys, the palette and menus
// run them by id.
import { BURST_ACTION } from '../../../actions/ids';
import { registerAction, type Action } from '../../../actions/registry';
import { PREFERENCES_KEY, type AppPreferences } from '../../../queries/preferences';
import type { RatingTag } from '../../../records/library';
import type { BurstStore } from '../../../stores/bursts';
import { shownParts, shownRating, type RatingEdit } from '../../../stores/culling';
import { useOverlayStore } from '../../../stores/overlays';
import type { CullingActionDeps } from './cullingActions';
import { countRatingChange } from './liveCounts';
import { burstPosition, slotOf, steppedPosition, type StackView } from './stacks';

export interface BurstActionDeps extends CullingActionDeps {
  bursts: BurstStore;
  stacks: () => StackView;
  /** Opens the compare view with `ids`; absent while the app has no compare view (the action then does nothing). */
  openCompare?: (ids: string[]) => void;
}

/** The stack of the photo on screen, if it is in one. */
function currentStack({ store, stacks }: BurstActionDeps) {
  const photo = store.getState().currentAsset;
  return photo ? stacks().stackOf.get(photo.id) : undefined;
}

/**
 * Folds or unfolds the stack on screen. Folding, the photo on screen becomes
 * the shown frame when it folds away, and the folded-away frames leave the
 * selection: a folded stack stands for its shown frame, as ranges over it do.
 */
export function toggleStack(deps: BurstActionDeps): void {
  const stack = currentStack(deps);
  if (!stack) return;
  deps.bursts.getState().toggleExpanded(stack.key);
  const { assetIds, currentAssetIndex, goToIndex } = deps.store.getState();
  const view = deps.stacks();
  if (view.expanded.has(stack.key)) return;
  const chosen = view.chosen.get(stack.key)!;
  if (view.shown[slotOf(view, currentAssetIndex)] !== currentAssetIndex) goToIndex(assetIds.indexOf(chosen));
  const { ids, anchor, setSelection } = deps.selection.getState();
  const folded = stack.ids.filter((id) => id !== chosen && ids.has(id));
  if (folded.length === 0) return;
  const kept = new Set([...ids].filter((id) => !folded.includes(id)));
  setSelection({ ids: kept, anchor: anchor !== null && kept.has(anchor) ? anchor : chosen });
}

/**
 * Keeps the photo on screen and rejects the other frames of its burst, as
 * one step of undo; then, with auto-advance, steps past the burst. Nothing
 * outside a burst (a bracket's frames belong together) or for a client's web copy.
 */
export function keepRejectRest(deps: BurstActionDeps): void {
  const { store, client } = deps;
  const state = store.getState();
  const photo = state.currentAsset;
  const stack = currentStack(deps);
  if (!photo || photo.remotePreviewUrl || !stack || stack.kind !== 'burst') return;
  // The kept photo first: undo and redo go back to it.
  const others = stack.ids.filter((id) => id !== photo.id);
  const tags: [string, RatingTag][] = [[photo.id, 'keep'], ...others.map((id): [string, RatingTag] => [id, 'reject'])];
  for (const [id, tag] of tags) countRatingChange(client, photo.folderId, shownParts(state, id), shownRating(state, id), tag);
  state.applyRatingEdits(tags.map(([id, value]): [string, RatingEdit] => [id, { field: 'ratingTag', value }]));
  const preferences = client.getQueryData<AppPreferences>(PREFERENCES_KEY);
  if (!(preferences?.auto_advance_after_rating ?? true)) return;
  const after = store.getState();
  const last = after.assetIds.indexOf(stack.ids.at(-1)!);
  const next = steppedPosition(deps.stacks(), last, 1);
  if (next > last) after.goToIndex(next);
}

/** The burst and overlay actions for `deps`. */
export function burstActions(deps: BurstActionDeps): Action[] {
  const toBurst = (by: 1 | -1) => () => {
    const { assetIds, currentAssetIndex, goToIndex } = deps.store.getState();
    goToIndex(burstPosition(deps.stacks(), assetIds, currentAssetIndex, by));
  };
  return [
    { id: BURST_ACTION.toggleStack, run: () => toggleStack(deps) },
    { id: BURST_ACTION.next, run: toBurst(1) },
    { id: BURST_ACTION.prev, run: toBurst(-1) },
    { id: BURST_ACTION.keepRejectRest, run: () => keepRejectRest(deps) },
    {
      id: BURST_ACTION.compare,
      run: () => {
        const stack = currentStack(deps);
        if (stack && deps.openCompare) deps.openCompare(stack.ids);
      },
    },
    { id: BURST_ACTION.focusOverlay, run: () => useOverlayStore.getState().toggleFocus() },
    { id: BURST_ACTION.clippingOverlay, run: () => useOverlayStore.getState().toggleClipping() },
  ];
}

/** Registers the burst actions; returns the function that removes them. */
export function registerBurstActions(deps: BurstActionDeps): () => void {
  const removers = burstActions(deps).map(registerAction);
  return () => removers.forEach((remove) => remove());
}
