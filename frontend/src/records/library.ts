// The library records as the back end serialises them: folders, photos and
// their EXIF values. The front end adds `remotePreviewUrl` to client photos.

export type RatingTag = 'none' | 'keep' | 'maybe' | 'reject';
/** A photo's colour label, beside its flag and stars. */
export type ColorLabel = 'none' | 'red' | 'yellow' | 'green' | 'blue' | 'purple';
export type MediaType = 'jpeg' | 'raw' | 'other';
export type PreviewStatus = 'pending' | 'extracting' | 'ready' | 'fallback_decoding' | 'error';
/** Whether the last scan found the photo's file: there, gone, or there but not readable. */
export type FileState = 'present' | 'missing' | 'unreadable';

export interface LibraryFolder {
  id: string;
  rootPath: string;
  displayName: string;
  scanStatus: string;
  totalCount: number;
  processedCount: number;
  rawCount: number;
  jpegCount: number;
  /** Absent when the folder was never opened. */
  lastOpenedAt?: string | null;
  createdAt: string;
  updatedAt: string;
  /** How the folder's photos are listed; absent from older answers: by file name. */
  sortOrder?: FolderSortOrder;
}

export type FolderSortOrder = 'file_name' | 'capture_time' | 'sharpness';

/** A camera body found in a folder, with its frames and the clock shift the user gave it. */
export interface CameraBody {
  cameraBody: string;
  frameCount: number;
  shiftSeconds: number;
}

export interface PhotoAsset {
  id: string;
  folderId: string;
  absolutePath: string;
  normalizedPath?: string;
  fileName: string;
  extension?: string;
  mediaType: MediaType;
  fileSize: number;
  modifiedAt?: string;
  captureTime?: string | null;
  /** "exif", or "file_modified" when the file had no capture time (its modification time, UTC); null before the EXIF step. */
  captureTimeSource?: 'exif' | 'file_modified' | null;
  /** "Make Model #serial" of the camera, when its EXIF names it. */
  cameraBody?: string | null;
  width?: number | null;
  height?: number | null;
  orientation?: number | null;
  ratingTag: RatingTag;
  /** 0–5; absent on photos the page makes itself (client picks): 0. */
  stars?: number;
  /** Absent on photos the page makes itself: "none". */
  colorLabel?: ColorLabel;
  previewStatus: PreviewStatus;
  thumbnailCachePath?: string | null;
  previewCachePath?: string | null;
  detailCachePath?: string | null;
  errorCode?: string | null;
  /** Absent on photos the page makes itself (client picks): "present". A missing or unreadable photo keeps its row and rating. */
  fileState?: FileState;
  /** Why the file could not be read, for "unreadable"; null otherwise. */
  fileError?: string | null;
  /** The other file of its RAW+JPEG pair (one photo, two files); null or absent without one. */
  pairedAssetId?: string | null;
  /** That file's extension, e.g. "CR2". */
  pairedExtension?: string | null;
  /** Set by the front end on photos picked by a client on the website only. */
  remotePreviewUrl?: string;
}

export interface ExifMetadata {
  assetId: string;
  cameraMake?: string | null;
  cameraModel?: string | null;
  lensModel?: string | null;
  shutterSpeed?: string | null;
  aperture?: string | null;
  iso?: number | null;
  focalLength?: string | null;
  exposureCompensation?: string | null;
  captureTime?: string | null;
  originalFileName?: string | null;
}

/** What `check_asset_file` found for one photo's file. */
export interface AssetFileCheck {
  fileState: FileState;
  fileError: string | null;
}

/** A folder with photos directly in it, below a folder that holds none. */
export interface PhotoSubfolder {
  path: string;
  displayName: string;
  photoCount: number;
}

/** What `add_landed_files` entered: the new rows and the folder's rows now. */
export interface LandedFiles {
  added: number;
  totalCount: number;
}

/** What `find_photo_subfolders` found below a folder. */
export interface PhotoSubfolders {
  /** Photos lying directly in the folder itself. */
  rootPhotoCount: number;
  /** In path order. */
  folders: PhotoSubfolder[];
  /** Folders that could not be looked into, with why. */
  unreadable: { path: string; error: string }[];
}

/** The five counts of `get_rating_counts`. */
export interface RatingCounts {
  all: number;
  keep: number;
  maybe: number;
  reject: number;
  none: number;
  /** How many of the photos are RAW+JPEG pairs; absent from counts the page makes itself. */
  pairs?: number;
}

/** The stars and colour-label refinement of `get_assets_window` and `get_rating_counts`. */
export interface AssetRefinement {
  /** 0–5; not with `starsExactly`. */
  starsAtLeast?: number | null;
  starsExactly?: number | null;
  /** Any of these labels ("none" for photos without one); absent or empty: any label. */
  colorLabels?: ColorLabel[] | null;
  /** Only the analysed photos whose sharpness score is below the blurry_below preference. */
  possiblyBlurry?: boolean | null;
}

/** The new values of one photo a rating write touched. */
export interface ChangedRating {
  asset_id: string;
  folder_id: string;
  rating_tag: RatingTag;
  stars: number;
  color_label: ColorLabel;
}

/** How many of a folder's photos have one whole rating, and how many of those are RAW+JPEG pairs. */
export interface TallyEntry {
  rating_tag: RatingTag;
  stars: number;
  color_label: ColorLabel;
  count: number;
  pairs: number;
}

/** The counts of one folder after a rating write; the tally gives them under any stars and label filter. */
export interface ChangedFolderCounts {
  folder_id: string;
  processed_count: number;
  counts: RatingCounts;
  tally: TallyEntry[];
}

export const NO_COUNTS: RatingCounts = { all: 0, keep: 0, maybe: 0, reject: 0, none: 0 };
