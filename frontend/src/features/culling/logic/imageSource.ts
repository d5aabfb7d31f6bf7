// Where a view loads a photo's picture from, always through the shell's
// local-file scheme: a client photo's web copy (once the back end has made
// it), else the cached preview files or the file itself.
import { assetUrl } from '../../../bridge';
import type { PhotoAsset } from '../../../records/library';
import type { Fit } from './viewerFit';

/** The shell URL of a local file; null for an absent or unusable path. */
export function localUrl(path: string | null | undefined): string | null {
  if (!path) return null;
  try {
    return assetUrl(path.replace(/\\/g, '/'));
  } catch {
    return null;
  }
}

/** The large picture of `asset`: web copy, preview, thumbnail, then a JPEG or other file itself. */
export function previewSource(asset: PhotoAsset | null | undefined): string | null {
  return source(asset, 'preview');
}

/**
 * The viewer's picture of `asset`: the large picture, for a local file asked
 * for as a rendition that fits `fit` (the viewer's size in device pixels, see
 * viewerFit), so the web engine never decodes more pixels than it shows.
 * Without a fit, the large picture itself.
 */
export function viewerSource(asset: PhotoAsset | null | undefined, fit: Fit | null): string | null {
  const url = previewSource(asset);
  if (!url || !fit || asset?.remotePreviewUrl) return url;
  return `${url}?fit=${fit.width}x${fit.height}`;
}

/** The small picture of `asset`: web copy, thumbnail, preview, then a JPEG or other file itself. */
export function thumbnailSource(asset: PhotoAsset | null | undefined): string | null {
  return source(asset, 'thumbnail');
}

/**
 * The filmstrip's picture of `asset`: the thumbnail source; for a local file,
 * the shell is asked for the small picture a camera stores in the file's EXIF
 * block (the whole file when there is none), so a cell never makes the web
 * engine decode a camera-sized picture.
 */
export function filmstripSource(asset: PhotoAsset | null | undefined): string | null {
  const url = thumbnailSource(asset);
  return url && !asset?.remotePreviewUrl ? `${url}?thumbnail` : url;
}

/** The sizes the shell makes grid cell pictures in, by their longest side in device pixels. */
export const CELL_PICTURE_SIDES = [160, 240, 320, 480] as const;

/** The cell picture size for a cell whose longest side is `devicePixels`: the next size up, the largest at most. */
export function cellPictureSide(devicePixels: number): number {
  return CELL_PICTURE_SIDES.find((side) => side >= Math.ceil(devicePixels)) ?? CELL_PICTURE_SIDES.at(-1)!;
}

/**
 * The grid cell's picture of `asset`: a picture of the cached preview made
 * for a cell of `devicePixels` (its longest side), which the shell keeps in
 * its cell cache. Null without a cached preview (the cell then shows its
 * filmstrip picture) and for a client's web copy.
 */
export function cellSource(asset: PhotoAsset | null | undefined, devicePixels: number): string | null {
  if (!asset || asset.remotePreviewUrl) return null;
  const url = localUrl(asset.previewCachePath);
  return url && `${url}?cell=${cellPictureSide(devicePixels)}`;
}

function source(asset: PhotoAsset | null | undefined, first: 'preview' | 'thumbnail'): string | null {
  if (!asset) return null;
  // The web copy the back end made of the service's picture; nothing before.
  if (asset.remotePreviewUrl) return localUrl(asset.previewCachePath);
  const cached =
    first === 'preview'
      ? [asset.previewCachePath, asset.thumbnailCachePath]
      : [asset.thumbnailCachePath, asset.previewCachePath];
  for (const path of cached) {
    const url = localUrl(path);
    if (url) return url;
  }
  return asset.mediaType === 'raw' ? null : localUrl(asset.absolutePath);
}

/** A picture's size in pixels. */
export interface PixelSize {
  width: number;
  height: number;
}

/**
 * The sensor's size when the preview shown for `asset` (`preview`, its pixel
 * size as loaded) is smaller than it, by its long side; null when it is not
 * or either size is unknown. The sensor's size is the one the photo's EXIF
 * record declares.
 */
export function sensorLargerThan(asset: PhotoAsset | null | undefined, preview: PixelSize | null): PixelSize | null {
  const width = asset?.width ?? 0;
  const height = asset?.height ?? 0;
  if (!preview || width <= 0 || height <= 0 || preview.width <= 0 || preview.height <= 0) return null;
  return Math.max(preview.width, preview.height) < Math.max(width, height) ? { width, height } : null;
}
