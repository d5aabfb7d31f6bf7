// Which pictures the viewer paints ahead: the next two photos and the
// previous one. The web engine decodes a picture for the size it is painted
// at and keeps that decode, so a photo already painted at the viewer's size
// (hidden beneath it) shows in the next frame when the user steps to it.
// Decoding ahead at the file's own size (HTMLImageElement.decode()) does not
// do that: a 6000×4000 preview then costs about half a second and 96 MB per
// photo and still has to be scaled when it is shown.
import type { CullingFields } from '../../../stores/culling';
import { viewerSource } from './imageSource';
import type { Fit } from './viewerFit';

/** The positions loaded ahead around `index`: the two after it and the one before. */
export function neighbourIndexes(index: number, count: number): number[] {
  return [index + 1, index + 2, index - 1].filter((i) => i >= 0 && i < count && i !== index);
}

/**
 * The viewer sources (fitted to `fit`, as the viewer asks for them) of the
 * neighbours of the photo on screen, without repeats and without its own.
 */
export function aheadSources(
  state: Pick<CullingFields, 'assetIds' | 'assetMap' | 'currentAssetIndex'>,
  fit: Fit | null,
): string[] {
  const { assetIds, assetMap, currentAssetIndex } = state;
  const current = viewerSource(assetMap.get(assetIds[currentAssetIndex] ?? ''), fit);
  const sources: string[] = [];
  for (const index of neighbourIndexes(currentAssetIndex, assetIds.length)) {
    const url = viewerSource(assetMap.get(assetIds[index] ?? ''), fit);
    if (url && url !== current && !sources.includes(url)) sources.push(url);
  }
  return sources;
}

/**
 * The renditions asked for before their photos are painted: the third and
 * fourth photos after the one on screen, so the shell has made them (it
 * keeps the recent ones) by the time a step paints them ahead. Local files
 * only, and only with a viewer size.
 */
export function warmSources(
  state: Pick<CullingFields, 'assetIds' | 'assetMap' | 'currentAssetIndex'>,
  fit: Fit | null,
): string[] {
  if (!fit) return [];
  const { assetIds, assetMap, currentAssetIndex } = state;
  return [currentAssetIndex + 3, currentAssetIndex + 4]
    .map((index) => viewerSource(assetMap.get(assetIds[index] ?? ''), fit))
    .filter((url): url is string => !!url?.startsWith('asset://'));
}
