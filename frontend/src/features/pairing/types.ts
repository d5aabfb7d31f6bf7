// The records of the pair workflow as the back end sends them.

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
  targetDir: string;
}

/** The two folder drop zones. */
export type FolderZone = 'raw' | 'jpeg';

export type StatusFilter = 'all' | PairStatus;

/** 0 select folders, 1 match results, 2 copy done. */
export type PairingStep = 0 | 1 | 2;
