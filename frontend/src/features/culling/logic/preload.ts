// Which pictures the viewer paints ahead, and which renditions it asks the
// shell for before that, following the user's travel through the list: the
// photos in the direction of the last step first, one or two behind it so
// a reversal finds them painted, and more ahead while steps come as fast as
// a held key repeats. The web engine decodes a picture for the size it is
// painted at and keeps that decode, so a photo already painted at the
// viewer's size (hidden beneath it) shows in the next frame when the user
// steps to it. Decoding ahead at the file's own size
// (HTMLImageElement.decode()) does not do that: a 6000×4000 preview then
// costs about half a second and 96 MB per photo and still has to be scaled
// when it is shown.
import { candidatePage, candidatePanes, type CompareFields } from '../../../stores/compare';
import type { CullingFields } from '../../../stores/culling';
import { viewerSource } from './imageSource';
import type { Fit } from './viewerFit';

/** The direction of the user's last step and whether steps come as a held key repeats them. */
export interface Travel {
  direction: 1 | -1;
  held: boolean;
  /** When the last step was taken (ms, performance.now()). */
  at: number;
}

/** Steps closer together than this, one photo each in one direction, are a held key. */
export const HELD_GAP_MS = 150;

/** The travel before any step: forwards, at rest. */
export const RESTING: Travel = { direction: 1, held: false, at: -Infinity };

/**
 * The travel after a step from position `from` to `to` at `now`: the step's
 * direction, held when it follows a step of one photo the same way within
 * HELD_GAP_MS. Staying in place changes nothing.
 */
export function travelAfter(travel: Travel, from: number, to: number, now: number): Travel {
  if (to === from) return travel;
  const direction = to > from ? 1 : -1;
  const single = Math.abs(to - from) === 1;
  const held = single && direction === travel.direction && now - travel.at <= HELD_GAP_MS;
  return { direction, held, at: now };
}

/** Offsets from the photo on screen, as multiples of the travel's direction. */
const PAINTED = { resting: [1, 2, -1, -2], held: [1, 2, 3, 4, -1] };
const WARMED = { resting: [3, 4, -3], held: [5, 6, 7] };

function positions(offsets: number[], index: number, count: number, direction: 1 | -1): number[] {
  return offsets.map((offset) => index + offset * direction).filter((i) => i >= 0 && i < count && i !== index);
}

/** The positions painted ahead around `index` for `travel`, nearest in its direction first. */
export function neighbourIndexes(index: number, count: number, travel: Travel = RESTING): number[] {
  return positions(travel.held ? PAINTED.held : PAINTED.resting, index, count, travel.direction);
}

/** The positions whose renditions are asked for before they are painted, past the painted ones. */
export function warmIndexes(index: number, count: number, travel: Travel = RESTING): number[] {
  return positions(travel.held ? WARMED.held : WARMED.resting, index, count, travel.direction);
}

type ListFields = Pick<CullingFields, 'assetIds' | 'assetMap' | 'currentAssetIndex'>;

/**
 * The viewer sources (fitted to `fit`, as the viewer asks for them) of the
 * neighbours of the photo on screen, without repeats and without its own.
 */
export function aheadSources(state: ListFields, fit: Fit | null, travel: Travel = RESTING): string[] {
  const { assetIds, assetMap, currentAssetIndex } = state;
  const current = viewerSource(assetMap.get(assetIds[currentAssetIndex] ?? ''), fit);
  const sources: string[] = [];
  for (const index of neighbourIndexes(currentAssetIndex, assetIds.length, travel)) {
    const url = viewerSource(assetMap.get(assetIds[index] ?? ''), fit);
    if (url && url !== current && !sources.includes(url)) sources.push(url);
  }
  return sources;
}

/**
 * The renditions asked for before their photos are painted (warmIndexes),
 * so the shell has made them (it keeps the recent ones) by the time a step
 * paints them ahead. Local files only, and only with a viewer size.
 */
export function warmSources(state: ListFields, fit: Fit | null, travel: Travel = RESTING): string[] {
  if (!fit) return [];
  const { assetIds, assetMap, currentAssetIndex } = state;
  return warmIndexes(currentAssetIndex, assetIds.length, travel)
    .map((index) => viewerSource(assetMap.get(assetIds[index] ?? ''), fit))
    .filter((url): url is string => !!url?.startsWith('asset://'));
}

/**
 * The pictures each pane of the compare view paints ahead: for every pane
 * that stepping replaces, its photo one and two pages on in the direction
 * of the last step and one page back, as viewer sources fitted to the
 * panes' `fit`; nothing for the reference pane.
 */
export function compareAheadSources(
  compare: Pick<CompareFields, 'paneIds' | 'referencePane' | 'direction'>,
  list: Pick<CullingFields, 'assetIds' | 'assetMap'>,
  fit: Fit | null,
): string[][] {
  const ahead: string[][] = compare.paneIds.map(() => []);
  const panes = candidatePanes(compare);
  for (const pages of [1, 2, -1].map((by) => by * compare.direction)) {
    const page = candidatePage(compare, list.assetIds, pages);
    page?.forEach((id, i) => {
      const url = viewerSource(list.assetMap.get(id), fit);
      const pane = ahead[panes[i]!]!;
      if (url && !pane.includes(url)) pane.push(url);
    });
  }
  return ahead;
}
