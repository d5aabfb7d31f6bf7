// The compare view's workings over the culling store: opening it from the
// loupe, leaving it for the photo of the active pane, stepping its
// candidates through the list, keeping its photos to the list when the
// filter changes, and its actions in the shared registry.
import { COMPARE_ACTION } from '../../../actions/ids';
import type { Invoke } from '../../../bridge';
import { registerAction, type Action } from '../../../actions/registry';
import type { PhotoAsset } from '../../../records/library';
import { activeCompareId, MIN_PANES, useCompareStore } from '../../../stores/compare';
import type { CullingFields, CullingStore } from '../../../stores/culling';
import { selectedInOrder, type SelectionStore } from '../../../stores/selection';
import { useUiStore } from '../../../stores/ui';
import { previewSource } from './imageSource';

/** True while the compare view shows photos. */
export function compareOpen(): boolean {
  return useUiStore.getState().cullingView === 'compare' && useCompareStore.getState().paneIds.length >= MIN_PANES;
}

/** The photos the loupe compares: the photo on screen and the next one (the previous one at the list's end). */
export function loupePair(state: Pick<CullingFields, 'assetIds' | 'currentAssetIndex'>): string[] {
  const { assetIds, currentAssetIndex } = state;
  const first = currentAssetIndex < assetIds.length - 1 ? currentAssetIndex : currentAssetIndex - 1;
  return first < 0 ? [] : assetIds.slice(first, first + 2);
}

/** The photos the compare key opens: the selected ones in list order when there are two or more, else the loupe's pair. */
export function comparedIds(state: Pick<CullingFields, 'assetIds' | 'currentAssetIndex'>, selection?: SelectionStore): string[] {
  const selected = selection ? selectedInOrder(selection.getState(), state.assetIds) : [];
  return selected.length >= MIN_PANES ? selected : loupePair(state);
}

/** Leaves the compare view for the loupe, on the active pane's photo when the list holds it. */
export function leaveCompare(store: CullingStore): void {
  const id = activeCompareId(useCompareStore.getState());
  const { assetIds, goToIndex } = store.getState();
  if (id !== null && assetIds.includes(id)) goToIndex(assetIds.indexOf(id));
  useCompareStore.getState().clearCompare();
  useUiStore.getState().setCullingView('loupe');
}

/** Steps the compare view's candidates `direction` through the list; false when the compare view is not open. */
export function stepCompare(store: CullingStore, direction: 1 | -1): boolean {
  if (!compareOpen()) return false;
  useCompareStore.getState().step(direction, store.getState().assetIds);
  return true;
}

/**
 * What a rating key rates while the compare view is open: the active pane's
 * photo, only while the pane can show a picture of it, so that no photo is
 * rated unseen. Undefined while the compare view is not open.
 */
export function compareRatingTarget(state: Pick<CullingFields, 'assetMap'>): PhotoAsset | null | undefined {
  if (!compareOpen()) return undefined;
  const photo = state.assetMap.get(activeCompareId(useCompareStore.getState()) ?? '');
  return photo && previewSource(photo) ? photo : null;
}

/**
 * Keeps the compared photos to the list when it changes (another filter, a
 * rescan): photos no longer in it leave their panes; when fewer than two
 * remain, the list's first photos fill the panes again. An empty or still
 * partial list changes nothing. Returns the function that stops it.
 */
export function followListInCompare(store: CullingStore): () => void {
  return store.subscribe((state, before) => {
    if (state.assetIds === before.assetIds || state.listPartial || state.assetIds.length === 0 || !compareOpen()) return;
    const { paneIds, openCompare } = useCompareStore.getState();
    const listed = new Set(state.assetIds);
    if (paneIds.every((id) => listed.has(id))) return;
    const kept = paneIds.filter((id) => listed.has(id));
    const others = state.assetIds.filter((id) => !kept.includes(id));
    const filled = kept.length >= MIN_PANES ? kept : [...kept, ...others].slice(0, paneIds.length);
    if (!openCompare(filled)) leaveCompare(store);
  });
}

/**
 * Moves the previews of the compared photos that are not made yet to the
 * front of the back end's work whenever the panes change, as stepping does
 * for the photo on screen. Returns the function that stops it.
 */
export function prioritizeComparedPreviews(store: CullingStore, invoke: Invoke): () => void {
  return useCompareStore.subscribe((state, before) => {
    if (state.paneIds === before.paneIds) return;
    const { assetMap } = store.getState();
    for (const id of state.paneIds) {
      const photo = assetMap.get(id);
      if (photo && !photo.remotePreviewUrl && photo.previewStatus !== 'ready' && !before.paneIds.includes(id))
        invoke('prioritize_preview', { assetId: id, priority: 1 }).catch(() => {});
    }
  });
}

export interface CompareActionDeps {
  store: CullingStore;
  /** The selected photos: two or more are compared instead of the loupe's pair. */
  selection?: SelectionStore;
  /** Tells the user that the loupe has no second photo to compare with. */
  tellNothingToCompare: () => void;
}

/** The compare view's actions; all but the toggle do nothing while it is not open. */
export function compareActions({ store, selection, tellNothingToCompare }: CompareActionDeps): Action[] {
  const compare = () => useCompareStore.getState();
  const inCompare = (run: () => void) => () => {
    if (compareOpen()) run();
  };
  return [
    {
      id: COMPARE_ACTION.toggle,
      run: () => {
        if (compareOpen()) leaveCompare(store);
        else if (!compare().openCompare(comparedIds(store.getState(), selection))) tellNothingToCompare();
      },
    },
    { id: COMPARE_ACTION.syncZoom, run: inCompare(() => compare().toggleSync()) },
    { id: COMPARE_ACTION.lockReference, run: inCompare(() => compare().toggleReference()) },
    { id: COMPARE_ACTION.promote, run: inCompare(() => compare().promoteActive()) },
    { id: COMPARE_ACTION.nextPane, run: inCompare(() => compare().moveActivePane(1)) },
    { id: COMPARE_ACTION.prevPane, run: inCompare(() => compare().moveActivePane(-1)) },
  ];
}

/** Registers the compare actions and the list follower; returns the function that removes them. */
export function registerCompareActions(deps: CompareActionDeps): () => void {
  const removers = [...compareActions(deps).map(registerAction), followListInCompare(deps.store)];
  return () => removers.forEach((remove) => remove());
}
