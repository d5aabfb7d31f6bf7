// The photos of a folder that can be uploaded, each with the file its
// upload is read from: the cached preview, else the cached thumbnail, else
// the photo itself when it is a JPEG. Keeps are taken first; a folder whose
// keeps have no such file falls back to all its photos.
import type { PhotoAsset } from '../../../records/library';
import type { Invoke } from '../../../bridge';

/** A photo and the file its upload is read from. */
export interface UploadablePreview {
  asset: PhotoAsset;
  sourcePath: string;
}

/** What the culling store holds of the loaded photos. */
export interface LoadedAssets {
  assetMap: ReadonlyMap<string, PhotoAsset>;
}

/** Most photos one collection reads. */
const WINDOW_LIMIT = 10_000;

/** The file a photo's upload is read from, or null when it has none. */
export function uploadSource(asset: PhotoAsset): string | null {
  return asset.previewCachePath || asset.thumbnailCachePath || (asset.mediaType === 'jpeg' ? asset.absolutePath || null : null);
}

/** `asset` with the preview files the culling store knows filled in where it has none. */
function withKnownPreviews(asset: PhotoAsset, loaded: LoadedAssets): PhotoAsset {
  const known = loaded.assetMap.get(asset.id);
  if (!known) return asset;
  return {
    ...asset,
    previewCachePath: asset.previewCachePath || known.previewCachePath,
    thumbnailCachePath: asset.thumbnailCachePath || known.thumbnailCachePath,
  };
}

function uploadable(assets: readonly PhotoAsset[]): UploadablePreview[] {
  return assets.flatMap((asset) => {
    const sourcePath = uploadSource(asset);
    return sourcePath ? [{ asset, sourcePath }] : [];
  });
}

/**
 * The uploadable photos of `folderId`, in list order. The catalogue is asked
 * for the folder's keeps; when it cannot answer, the culling store's loaded
 * keeps of the folder stand in. Without any uploadable keep, the same with
 * all photos. Never rejects; an empty list means nothing can be uploaded.
 */
export async function collectUploadablePreviews(
  folderId: string,
  run: Invoke,
  loaded: () => LoadedAssets,
): Promise<UploadablePreview[]> {
  const loadedOfFolder = (keepOnly: boolean) =>
    [...loaded().assetMap.values()].filter((asset) => asset.folderId === folderId && (!keepOnly || asset.ratingTag === 'keep'));

  const read = async (filter: 'keep' | 'all') => {
    try {
      const assets = await run('get_assets_window', { folderId, filter, offset: 0, limit: WINDOW_LIMIT });
      return assets.map((asset) => withKnownPreviews(asset, loaded()));
    } catch {
      return loadedOfFolder(filter === 'keep');
    }
  };

  const keeps = uploadable(await read('keep'));
  return keeps.length > 0 ? keeps : uploadable(await read('all'));
}
