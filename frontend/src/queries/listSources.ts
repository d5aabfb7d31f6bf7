// Where the culling list comes from. A list source delivers the photos the
// culling screen steps through, and delivers again whenever they change:
// the folder query (with its rating filter), the client's picks, a group of
// photos out of another source. The culling coordinator asks the sources it
// was given, in order, which one serves the folder and filter shown; the
// folder query serves the rest.
import { QueryObserver, type QueryClient } from '@tanstack/react-query';
import type { Invoke } from '../bridge';
import { assetsListQuery, isFirstWindow } from './culling';
import type { PhotoAsset } from '../records/library';
import type { CullingFields, CullingFilter, RatingRefinement } from '../stores/culling';

/** How a delivered list stands to the one the source delivered before. */
export interface ListTraits {
  /** Only the first window of a list still being read. */
  partial?: boolean;
  /** Stands for the list before position by position (web copies replaced by the photos they are of): the position stays. */
  samePositions?: boolean;
}

/** Called with each list a source has. */
export type ListDelivery = (assets: PhotoAsset[], traits: ListTraits) => void;

export interface ListSource {
  /** Names the list: two sources with the same key deliver the same photos. */
  key: string;
  /** Delivers the list (at once when the source knows it) and every change of it until the returned function is called. */
  start(deliver: ListDelivery): () => void;
}

/** The source that serves the list of `state`, or null when this kind of source does not serve it. */
export type ListSourceOf = (state: CullingFields) => ListSource | null;

/** A folder's photos under a rating filter and its star and label refinement, read through the read cache (see assetsListQuery). */
export function folderSource(
  client: QueryClient,
  invoke: Invoke,
  folderId: string | null,
  filter: CullingFilter,
  refinement?: RatingRefinement,
): ListSource {
  return {
    key: `folder:${folderId ?? ''}:${filter}:${JSON.stringify(refinement ?? null)}`,
    start(deliver) {
      const observer = new QueryObserver<PhotoAsset[]>(client, assetsListQuery(folderId, filter, refinement, invoke));
      let delivered: PhotoAsset[] | undefined;
      const take = (list: PhotoAsset[] | undefined) => {
        if (!list || list === delivered) return;
        delivered = list;
        deliver(list, { partial: isFirstWindow(list) });
      };
      // A list already cached for this folder and filter is delivered at once.
      take(observer.getCurrentResult().data);
      return observer.subscribe((result) => take(result.data));
    },
  };
}

/**
 * A group of photos (a burst, say) out of `base`'s list: those of `ids`, in
 * the base list's order; photos that left the base list leave the group.
 */
export function groupSource(name: string, ids: readonly string[], base: ListSource): ListSource {
  const wanted = new Set(ids);
  return {
    key: `group:${name}:${base.key}`,
    start: (deliver) => base.start((assets, traits) => deliver(assets.filter((asset) => wanted.has(asset.id)), traits)),
  };
}

/** The first of `sources` that serves `state`, else its folder query. */
export function sourceFor(state: CullingFields, sources: readonly ListSourceOf[], folder: () => ListSource): ListSource {
  for (const sourceOf of sources) {
    const source = sourceOf(state);
    if (source) return source;
  }
  return folder();
}
