// The records of a card ingest as the back end sends them: what the
// photographer asks for, the plan shown before the copy, and the summary.

/** A card's mount point or any folder. */
export interface IngestSource {
  path: string;
  /** The card label; the folder's name when absent. */
  label?: string;
  /** What the skip record files the card under; the path when absent. */
  volumeId?: string;
}

export interface IngestOptions {
  sources: IngestSource[];
  destination: string;
  /** Default "{YYYY}/{YYYY-MM-DD} {job}". Tokens: {YYYY} {YY} {MM} {DD} {hh} {mm} {ss} {YYYY-MM-DD} {YYYYMMDD} {hhmmss} {job} {camera} {card}. */
  folderTemplate?: string;
  backup?: string | null;
  /** The folder template when absent. */
  backupFolderTemplate?: string;
  /** Default "{name}"; adds {name} {number} {seq} to the folder tokens. The extension is kept. */
  fileTemplate?: string;
  jobName?: string;
  sequenceStart?: number;
  /** 1 to 9, default 4. */
  sequenceWidth?: number;
  /** Default true. */
  skipIngested?: boolean;
  /** Default false. */
  includeVideos?: boolean;
}

export interface IngestFileProblem {
  file: string;
  reason: string;
}

export interface IngestDestinationSpace {
  path: string;
  neededBytes: number;
  freeBytes: number;
  fits: boolean;
}

export interface IngestPlan {
  photos: number;
  videos: number;
  files: number;
  bytes: number;
  skippedIngested: number;
  duplicates: number;
  videosLeftOut: number;
  sources: { path: string; label: string }[];
  destinations: IngestDestinationSpace[];
  fits: boolean;
  /** The first five photos: card path and destination path of the main file. */
  preview: { source: string; destination: string }[];
  /** Photos left out because the destination would refuse their names. */
  problems: IngestFileProblem[];
}

export type IngestSourceState = 'completed' | 'stopped' | 'cancelled';

export interface IngestSummary {
  ingestId: string;
  /** Files copied to every destination and verified. */
  copied: number;
  /** Photos left out as ingested before. */
  skipped: number;
  /** Photos left out as found on another card slot. */
  duplicates: number;
  /** Copies read back and matched: a file with a backup counts twice. */
  verified: number;
  failed: IngestFileProblem[];
  sources: {
    path: string;
    label: string;
    state: IngestSourceState;
    /** Why it stopped; null when it completed. */
    message: string | null;
    filesDone: number;
    filesTotal: number;
  }[];
  cancelled: boolean;
  destination: string;
}
