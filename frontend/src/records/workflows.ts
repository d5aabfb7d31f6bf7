// The records of the file workflows as the back end sends them: the RAW/JPEG
// pair scan and copy, and the matching and export of a client's selection.

/** Which side is the reference: JPEGs looking for RAWs, or RAWs looking for JPEGs. */
export type PairDirection = 'jpeg_to_raw' | 'raw_to_jpeg';

export type PairStatus = 'matched' | 'missing';

export interface PairMatchItem {
  stem: string;
  status: PairStatus;
  referencePath: string;
  referenceName: string;
  /** Absent when missing. */
  matchPath?: string | null;
  matchName?: string | null;
}

export interface PairScanResult {
  direction: PairDirection;
  rawDir: string;
  jpegDir: string;
  matchedCount: number;
  missingCount: number;
  totalReference: number;
  /** Sorted by stem. */
  items: PairMatchItem[];
}

export interface CopyMatchedResult {
  copied: number;
  skipped: number;
  failed: number;
  /** Copied under a "_copy" name because another file bore the name. */
  renamed?: number;
  /** "{file name}: {why}" of the first failure; null while none failed. */
  firstError?: string | null;
  targetDir: string;
}

/** A file a workflow could not copy, and why. */
export interface CopyFailure {
  file_name: string;
  error: string;
}

/** One requested name and the local file found for it. */
export interface SelectionMatchRow {
  requestedFileName: string;
  stem: string;
  found: boolean;
  matchedPath: string | null;
  matchedFileName: string | null;
  mediaType: string | null;
  sizeBytes: number | null;
}

export interface ExportSelectionResult {
  copied: number;
  skipped: number;
  missing: number;
  /** Copied under a "_copy" name because another file bore the name. */
  renamed?: number;
  /** Copies that failed, and the first one's "{file name}: {why}". */
  failed?: number;
  firstError?: string | null;
  targetDir: string;
}
