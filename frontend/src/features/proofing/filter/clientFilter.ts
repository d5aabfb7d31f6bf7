// The CLIENT filter of the culling screen: while it is active, the culling
// list comes from the active folder's synced client picks instead of a
// catalogue query: the folder's own photos matched to them (by stem, RAW
// preferred), and the web copy of a pick that matches none. The web copies
// show first, the own photos replace them once matched. When the folder
// stops offering the filter, the filter falls back to "all". With several
// people on the gallery the list is everyone's picks or one person's. The picture of
// a web copy is the local copy the back end makes of the service's.
import type { Invoke } from '../../../bridge';
import { strings } from '../../../i18n/setup';
import { LIST_LIMIT } from '../../../queries/culling';
import type { PhotoAsset } from '../../../records/library';
import type { ListSource, ListSourceOf } from '../../../queries/listSources';
import { offersClientFilter, type ClientSelection, type ClientSelectionStore } from '../../../stores/clientSelection';
import type { CullingStore } from '../../../stores/culling';
import { clientSubstituteAssets, clientViewAssets } from '../rules/clientAssets';
import { photosOfPerson, type Person } from '../../../stores/photoNotes';

export interface ClientFilterDeps {
  selections: ClientSelectionStore;
  /** Runs the catalogue commands that match the picks to the folder's photos. */
  run: Invoke;
  now?: () => Date;
}

/** The folder's own photos for the picks shown as `webCopies`; the web copies themselves when matching fails. */
async function ownPhotos(run: Invoke, folderId: string, photos: ClientSelection['photos'], webCopies: PhotoAsset[]): Promise<PhotoAsset[]> {
  try {
    const fileNames = photos.map((photo) => photo.fileName);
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
      let shown: { selection: ClientSelection; person: Person | undefined } | null = null;
      let stopped = false;
      function follow() {
        const state = selections.getState();
        const selection = state.byFolderId[folderId];
        const person = folderId in state.personByFolderId ? state.personByFolderId[folderId] : undefined;
        const before = shown;
        if (!offersClientFilter(selection) || (before !== null && before.selection === selection && before.person === person)) return;
        const samePerson = before === null || before.person === person;
        const building = (shown = { selection: selection!, person });
        const current = () => !stopped && shown === building;
        const photos = photosOfPerson(building.selection, person);
        const webCopies = clientSubstituteAssets(folderId, photos, now());
        // A new sync keeps the position in the picks (another person's list starts
        // afresh); the own photos and pictures stand in for the web copies.
        deliver(webCopies, { samePositions: samePerson });
        void ownPhotos(run, folderId, photos, webCopies).then(async (assets) => {
          if (current() && assets !== webCopies) deliver(assets, { samePositions: true });
          if (!assets.some((asset) => asset.remotePreviewUrl)) return;
          const pictured = await withWebCopies(run, assets);
          if (current()) deliver(pictured, { samePositions: true });
        });
      }
      const stop = selections.subscribe((state, before) => {
        if (state.byFolderId !== before.byFolderId || state.personByFolderId !== before.personByFolderId) follow();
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
