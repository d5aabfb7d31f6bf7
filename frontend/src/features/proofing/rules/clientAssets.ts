// The client's picks as the culling views show them under the CLIENT
// filter: the folder's own photo matched to each pick, or, where none
// matches, a stand-in drawn from the pick's remote preview and rated keep.
import type { PhotoAsset } from '../../../records/library';
import type { SelectionMatchRow } from '../../../records/workflows';
import { CLIENT_ASSET_PREFIX, type StoredPhotoRecord as ClientPhoto } from '../../../records/proofing';

export { CLIENT_ASSET_PREFIX };

/** The text after the last "." of `fileName` in lower case; "jpg" when there is none. */
export function clientPhotoExtension(fileName: string): string {
  const dot = fileName.lastIndexOf('.');
  const extension = dot < 0 ? '' : fileName.slice(dot + 1).toLowerCase();
  return extension || 'jpg';
}

/** The stand-in photos of `photos` in `folderId`, in the same order; `now` becomes their modification time. */
export function clientSubstituteAssets(folderId: string, photos: readonly ClientPhoto[], now: Date = new Date()): PhotoAsset[] {
  const modifiedAt = now.toISOString();
  return photos.map((photo) => ({
    id: `${CLIENT_ASSET_PREFIX}${photo.id}`,
    folderId,
    absolutePath: photo.previewUrl,
    normalizedPath: photo.previewUrl,
    fileName: photo.fileName,
    extension: clientPhotoExtension(photo.fileName),
    mediaType: 'jpeg',
    fileSize: 0,
    modifiedAt,
    ratingTag: 'keep',
    previewStatus: 'ready',
    remotePreviewUrl: photo.previewUrl,
  }));
}

/** True for a stand-in made by clientSubstituteAssets. */
export function isClientAsset(asset: Pick<PhotoAsset, 'id'>): boolean {
  return asset.id.startsWith(CLIENT_ASSET_PREFIX);
}

/**
 * What the CLIENT view shows for `webCopies` (the stand-ins of the picks, in
 * order): for each pick, the photo of `local` (the folder's photos) at the
 * path its match row in `rows` (one per pick, same order) found, else its
 * web copy. A photo matched by two picks shows once, at the first.
 */
export function clientViewAssets(
  webCopies: readonly PhotoAsset[],
  rows: readonly SelectionMatchRow[],
  local: readonly PhotoAsset[],
): PhotoAsset[] {
  const byPath = new Map(local.map((asset) => [asset.absolutePath, asset]));
  const shown = new Set<string>();
  return webCopies.flatMap((copy, index) => {
    const row = rows[index];
    const own = row?.found && row.matchedPath ? byPath.get(row.matchedPath) : undefined;
    const asset = own ?? copy;
    if (shown.has(asset.id)) return [];
    shown.add(asset.id);
    return [asset];
  });
}
