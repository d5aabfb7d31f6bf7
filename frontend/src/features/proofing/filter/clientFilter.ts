// The CLIENT filter of the culling screen: while it is active, the culling
// store's list is the active folder's synced client picks (stand-ins drawn
// from their remote previews) instead of a catalogue query. When the folder
// stops offering the filter, the filter falls back to "all".
import { clampIndex } from '../../culling/logic/currentAsset';
import { offersClientFilter, type ClientSelection, type ClientSelectionStore } from '../../../stores/clientSelection';
import type { CullingStore } from '../../../stores/culling';
import { clientSubstituteAssets } from '../rules/clientAssets';

export interface ClientFilterDeps {
  culling: CullingStore;
  selections: ClientSelectionStore;
  now?: () => Date;
}

/** Keeps the culling list in step with the client picks while the filter is "client-selected"; returns the stop function. */
export function startClientFilter({ culling, selections, now = () => new Date() }: ClientFilterDeps): () => void {
  // The folder and selection the list was last built from.
  let shown: { folderId: string; selection: ClientSelection } | null = null;

  function follow() {
    const state = culling.getState();
    if (state.activeFilter !== 'client-selected') {
      shown = null;
      return;
    }
    const folderId = state.activeFolderId;
    const selection = folderId === null ? null : selections.getState().byFolderId[folderId];
    if (folderId === null || !offersClientFilter(selection)) {
      shown = null;
      state.setActiveFilter('all');
      return;
    }
    // A list already built from this selection stays (and keeps its position).
    if (shown?.folderId === folderId && shown.selection === selection && state.assetIds.length > 0) return;
    shown = { folderId, selection: selection! };
    const assets = clientSubstituteAssets(folderId, selection!.photos, now());
    state.setAssetMap(assets);
    state.setAssetIds(assets.map((asset) => asset.id));
    const index = clampIndex(state.currentAssetIndex, assets.length);
    const after = culling.getState();
    if (index !== after.currentAssetIndex) after.setCurrentAssetIndex(index);
    culling.getState().setCurrentAsset(assets[index] ?? null);
  }

  const stopCulling = culling.subscribe((state, before) => {
    if (
      state.activeFilter !== before.activeFilter ||
      state.activeFolderId !== before.activeFolderId ||
      (state.activeFilter === 'client-selected' && state.assetIds !== before.assetIds && state.assetIds.length === 0)
    )
      follow();
  });
  const stopSelections = selections.subscribe((state, before) => {
    if (state.byFolderId !== before.byFolderId) follow();
  });
  follow();
  return () => {
    stopCulling();
    stopSelections();
  };
}
