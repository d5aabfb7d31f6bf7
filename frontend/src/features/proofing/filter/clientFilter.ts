// The CLIENT filter of the culling screen: while it is active, the culling
// store's list is the active folder's synced client picks instead of a
// catalogue query: the folder's own photos matched to them (by stem, RAW
// preferred), and the web copy of a pick that matches none. The web copies
// show first, the own photos replace them once matched. When the folder
// stops offering the filter, the filter falls back to "all". The picture of
// a web copy is the local copy the back end makes of the service's.
import type { Invoke } from '../../../bridge';
import { strings } from '../../../i18n/setup';
import { clampIndex } from '../../../lib/clampIndex';
import { LIST_LIMIT } from '../../../queries/culling';
import type { PhotoAsset } from '../../../records/library';
import { offersClientFilter, type ClientSelection, type ClientSelectionStore } from '../../../stores/clientSelection';
import type { CullingStore } from '../../../stores/culling';
import { clientSubstituteAssets, clientViewAssets } from '../rules/clientAssets';

export interface ClientFilterDeps {
  culling: CullingStore;
  selections: ClientSelectionStore;
  /** Runs the catalogue commands that match the picks to the folder's photos. */
  run: Invoke;
  now?: () => Date;
}

/** The folder's own photos for the picks shown as `webCopies`; the web copies themselves when matching fails. */
async function ownPhotos(run: Invoke, folderId: string, selection: ClientSelection, webCopies: PhotoAsset[]): Promise<PhotoAsset[]> {
  try {
    const fileNames = selection.photos.map((photo) => photo.fileName);
    const [rows, local] = await Promise.all([
      run('match_selection_sources', { folderId, fileNames }),
      run('get_assets_window', { folderId, filter: 'all', offset: 0, limit: LIST_LIMIT }),
    ]);
    return clientViewAssets(webCopies, rows, local);
  } catch {
    return webCopies;
  }
}

/** `assets` with the local path of each web copy's picture; a picture that cannot be had stays without. */
async function withWebCopies(run: Invoke, assets: PhotoAsset[]): Promise<PhotoAsset[]> {
  return Promise.all(
    assets.map(async (asset) => {
      if (!asset.remotePreviewUrl || asset.previewCachePath) return asset;
      try {
        const path = await run('proofing_web_copy', { url: asset.remotePreviewUrl, language: strings.language ?? '' });
        return { ...asset, previewCachePath: path, thumbnailCachePath: path };
      } catch {
        return asset;
      }
    }),
  );
}

/** Keeps the culling list in step with the client picks while the filter is "client-selected"; returns the stop function. */
export function startClientFilter({ culling, selections, run, now = () => new Date() }: ClientFilterDeps): () => void {
  // The folder and selection the list was last built from.
  let shown: { folderId: string; selection: ClientSelection } | null = null;

  /** Shows `assets` as the list, keeping the position within it. */
  function showList(assets: PhotoAsset[]) {
    const state = culling.getState();
    state.setAssetMap(assets);
    state.setAssetIds(assets.map((asset) => asset.id));
    const index = clampIndex(state.currentAssetIndex, assets.length);
    const after = culling.getState();
    if (index !== after.currentAssetIndex) after.setCurrentAssetIndex(index);
    culling.getState().setCurrentAsset(assets[index] ?? null);
  }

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
    const building = { folderId, selection: selection! };
    shown = building;
    const webCopies = clientSubstituteAssets(folderId, building.selection.photos, now());
    showList(webCopies);
    const current = () => shown === building && culling.getState().activeFilter === 'client-selected';
    void ownPhotos(run, folderId, building.selection, webCopies).then(async (assets) => {
      if (current() && assets !== webCopies) showList(assets);
      if (!assets.some((asset) => asset.remotePreviewUrl)) return;
      const pictured = await withWebCopies(run, assets);
      if (current()) showList(pictured);
    });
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
