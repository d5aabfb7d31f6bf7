// Small library records for tests.
import type { LibraryFolder, PhotoAsset } from '../records/library';

/** A JPEG photo with id `id` in folder "f1", no preview yet; `fields` override. */
export function photo(id: string, fields: Partial<PhotoAsset> = {}): PhotoAsset {
  return {
    id,
    folderId: 'f1',
    absolutePath: `/photos/${id}.jpg`,
    fileName: `${id}.jpg`,
    mediaType: 'jpeg',
    fileSize: 1000,
    ratingTag: 'none',
    previewStatus: 'pending',
    thumbnailCachePath: null,
    previewCachePath: null,
    detailCachePath: null,
    errorCode: null,
    ...fields,
  };
}

/** A scanned folder with id `id`. */
export function folder(id: string, fields: Partial<LibraryFolder> = {}): LibraryFolder {
  return {
    id,
    rootPath: `/photos/${id}`,
    displayName: id,
    scanStatus: 'completed',
    totalCount: 0,
    processedCount: 0,
    rawCount: 0,
    jpegCount: 0,
    createdAt: '2026-01-01T00:00:00Z',
    updatedAt: '2026-01-01T00:00:00Z',
    ...fields,
  };
}
