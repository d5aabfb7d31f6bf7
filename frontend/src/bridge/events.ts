// Every event the back end raises, with its payload (snake_case keys), so
// that a listener names a real event and reads the payload as it comes.
import type { SyncProgressEvent, UploadProgressEvent } from '../records/proofing';
import type { Unlisten } from './messaging';
import type { IngestPlan, IngestSummary } from '../records/ingest';
import type { ChangedFolderCounts, ChangedRating } from '../records/library';
import type { CopyFailure } from '../records/workflows';

interface ExportCounts {
  /** "selection" for a client's selection. */
  folder_id: string;
  copied: number;
  skipped: number;
  already_there: number;
  /** Copied under a "_copy" name because another file bore the name. */
  renamed?: number;
  total: number;
  failed_count?: number;
}

/** What an export's completion says of the copies that failed. */
interface ExportFailures {
  failed_count?: number;
  /** "{file name}: {why}" of the first failure; null while none failed. */
  first_error?: string | null;
  /** The first hundred failed files. */
  failed_files?: CopyFailure[];
}

export interface Events {
  'scan://started': { folder_id: string };
  /** Every ten files. */
  'scan://progress': { folder_id: string; processed: number; current_file: string };
  'scan://completed': {
    folder_id: string;
    /** The folder's photos, with those missing or unreadable. */
    total_count: number;
    raw_count: number;
    jpeg_count: number;
    /** Rows this scan added for files new to the folder (all of them at the first scan). */
    added_count?: number;
    /** Photos whose file the scan did not find (kept with their ratings). */
    missing_count: number;
    /** Photos whose file is there but could not be read. */
    unreadable_count: number;
    skipped_unreadable_names: number;
    skipped_unsupported: number;
    /** Ratings taken from XMP sidecars for files not rated here. */
    ratings_from_sidecars?: number;
  };
  /** After every write of flags, stars or labels: the new values of every photo it touched and their folders' counts. */
  'ratings://changed': { assets: ChangedRating[]; folders: ChangedFolderCounts[] };
  /** After a preview flush that gave unrated photos the ratings their cameras stored. */
  'ratings://from-camera': { count: number };
  /** Once per folder and session: the folder takes no sidecars (the ratings are kept). */
  'sidecar://failed': { folder: string; message: string };
  /** While write_folder_sidecars runs, every ten files. */
  'sidecar://progress': { folder_id: string; done: number; total: number };
  'pipeline://started': { folder_id: string; total: number };
  'pipeline://progress': { completed: number; pending: number; total: number };
  'pipeline://completed': { completed: number; total: number };
  /** Once when the data folder's disk falls below its reserve: previews wait, ratings go on. */
  'pipeline://paused': { free_bytes: number; reserve_bytes: number; folder: string };
  /** Once when the room is back. */
  'pipeline://resumed': { free_bytes: number };
  'preview://ready': { asset_id: string; thumbnail_path: string; preview_path: string };
  'preview://failed': { asset_id: string; error: string };
  'exif://ready': { asset_id: string };
  'preview://cache-cleared': { cleared: number };
  /** After each batch of previews analysed in the background. */
  'analysis://ready': { asset_ids: string[] };
  /** Previews the cache removed to keep within its limit: made again when the page asks for them. */
  'preview://evicted': { asset_ids: string[] };
  'export://progress': ExportCounts;
  /** `missing` only for a client's selection. */
  'export://completed': ExportCounts & ExportFailures & { target_dir: string; missing?: number };
  'ingest://started': IngestPlan & { ingest_id: string };
  /** Per source, at most every 250 ms and after each photo. `seconds_left` is null until a rate is known. */
  'ingest://progress': {
    ingest_id: string;
    source: string;
    label: string;
    files_done: number;
    files_total: number;
    bytes_done: number;
    bytes_total: number;
    mb_per_s: number;
    seconds_left: number | null;
  };
  /** A file copied and verified, in its final place. */
  'ingest://file': { ingest_id: string; source: string; path: string; backup_path: string | null };
  'ingest://completed': Omit<IngestSummary, 'ingestId'> & { ingest_id: string };
  /** While proofing_upload_folder runs: before the first photo and after each uploaded one. */
  'proofing://upload-progress': UploadProgressEvent;
  /** While proofing_sync runs: as each folder starts, and once at the end. */
  'proofing://sync-progress': SyncProgressEvent;
  /** A line of the back end's log, in development builds only. */
  'log://line': { line: string };
}

export type EventName = keyof Events;
export type EventPayload<E extends EventName> = Events[E];
export type EventHandler<T> = (payload: T) => void;

/**
 * Calls `handler` with the payload of every `event` from now on, in the
 * order the back end emitted them. The returned function stops it; calling
 * it again does nothing.
 */
export type Listen = <E extends EventName>(event: E, handler: EventHandler<EventPayload<E>>) => Unlisten;
