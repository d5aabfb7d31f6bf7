// The CLIENT filter of the culling screen: while it is active, the culling
// list comes from the active folder's synced client picks instead of a
// catalogue query: the folder's own photos matched to them (by stem, RAW
// preferred), and the web copy of a pick that matches none. The web copies
// show first, the own photos replace them once matched. When the folder
// stops offering the filter, the filter falls back to "all". The picture of
// a web copy is the local copy the back end makes of the service's.
import type { Invoke } from '../../../bridge';
import { strings } from '../../../i18n/setup';
import { LIST_LIMIT } from '../../../queries/culling';
import type { PhotoAsset } from '../../../records/library';
import type { ListSource, ListSourceOf } from '../../culling/logic/listSources';
import { offersClientFilter, type ClientSelection, type ClientSelectionStore } from '../../../stores/clientSelection';
import type { CullingStore } from '../../../stores/culling';
import { clientSubstituteAssets, clientViewAssets } from '../rules/clientAssets';

export interface ClientFilterDeps {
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

/**
 * The client's picks of `folderId` as a list source: the web copies at once,
 * then the folder's own photos for them, then the web copies' pictures; again
 * for every new sync of the folder. A folder without picks delivers nothing.
 */
export function clientPicksSource({ selections, run, now = () => new Date() }: ClientFilterDeps, folderId: string): ListSource {
  return {
    key: `client:${folderId}`,
    start(deliver) {
      let shown: ClientSelection | null = null;
      let stopped = false;
      function follow() {
        const selection = selections.getState().byFolderId[folderId];
        if (!offersClientFilter(selection) || selection === shown) return;
        const building = (shown = selection!);
        const current = () => !stopped && shown === building;
        const webCopies = clientSubstituteAssets(folderId, building.photos, now());
        // A new sync keeps the position in the picks; the own photos and pictures stand in for the web copies.
        deliver(webCopies, { samePositions: true });
        void ownPhotos(run, folderId, building, webCopies).then(async (assets) => {
          if (current() && assets !== webCopies) deliver(assets, { samePositions: true });
          if (!assets.some((asset) => asset.remotePreviewUrl)) return;
          const pictured = await withWebCopies(run, assets);
          if (current()) deliver(pictured, { samePositions: true });
        });
      }
      const stop = selections.subscribe((state, before) => {
        if (state.byFolderId !== before.byFolderId) follow();
      });
      follow();
      return () => {
        stopped = true;
        stop();
      };
    },
  };
}

/** The list source of the "client-selected" filter (see clientPicksSource); null for any other list. */
export function clientPicksSourceOf(deps: ClientFilterDeps): ListSourceOf {
  return (state) =>
    state.activeFilter === 'client-selected' && state.activeFolderId !== null ? clientPicksSource(deps, state.activeFolderId) : null;
}

/** Falls back from the "client-selected" filter to "all" whenever the folder shown has no client picks; returns the stop function. */
export function startClientFilterFallback(culling: CullingStore, selections: ClientSelectionStore): () => void {
  function check() {
    const state = culling.getState();
    if (state.activeFilter !== 'client-selected') return;
    const selection = state.activeFolderId === null ? null : selections.getState().byFolderId[state.activeFolderId];
    if (!offersClientFilter(selection)) state.setActiveFilter('all');
  }
  const stopCulling = culling.subscribe((state, before) => {
    if (state.activeFilter !== before.activeFilter || state.activeFolderId !== before.activeFolderId) check();
  });
  const stopSelections = selections.subscribe((state, before) => {
    if (state.byFolderId !== before.byFolderId) check();
  });
  check();
  return () => {
    stopCulling();
    stopSelections();
  };
}
