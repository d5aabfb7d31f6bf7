// Keeps the pictures around the photo on screen decoded, so a step paints
// in the next frame: the next two and the previous one are loaded and
// decoded ahead, and the last few decoded pictures are kept.
import type { CullingState, CullingStore } from '../../../stores/culling';
import { previewSource } from './imageSource';

/** Pictures kept decoded (the current one, three neighbours and recent ones). */
export const DECODED_KEPT = 8;

/** The positions loaded ahead around `index`: the two after it and the one before. */
export function neighbourIndexes(index: number, count: number): number[] {
  return [index + 1, index + 2, index - 1].filter((i) => i >= 0 && i < count && i !== index);
}

/** The decoded-picture cache, newest last. */
const decoded = new Map<string, HTMLImageElement>();

function keep(url: string) {
  const existing = decoded.get(url);
  if (existing) {
    decoded.delete(url);
    decoded.set(url, existing);
    return;
  }
  const image = new Image();
  image.decoding = 'async';
  image.src = url;
  image.decode().catch(() => decoded.delete(url));
  decoded.set(url, image);
  while (decoded.size > DECODED_KEPT) {
    const oldest = decoded.keys().next().value;
    if (oldest === undefined) break;
    decoded.delete(oldest);
  }
}

function preloadAround(state: CullingState) {
  const { assetIds, assetMap, currentAssetIndex } = state;
  for (const index of [currentAssetIndex, ...neighbourIndexes(currentAssetIndex, assetIds.length)]) {
    const id = assetIds[index];
    const url = id === undefined ? null : previewSource(assetMap.get(id));
    if (url) keep(url);
  }
}

/** Starts loading ahead on every step or list change; returns the stop function. */
export function startPreload(store: CullingStore): () => void {
  preloadAround(store.getState());
  return store.subscribe((state, before) => {
    if (
      state.currentAssetIndex !== before.currentAssetIndex ||
      state.assetIds !== before.assetIds ||
      state.assetMap !== before.assetMap
    )
      preloadAround(state);
  });
}
