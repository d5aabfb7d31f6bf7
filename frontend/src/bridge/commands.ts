// Every command of the back end with its arguments, its answer and its error
// value, so that a call names a real command, passes the keys the back end
// decodes and reads the answer as it comes. The back end's command table
// lists the same names (a test compares the two).
import type { PhotoAnalysis, PhotoGroup } from '../records/analysis';
import type {
  AssetFileCheck,
  AssetRefinement,
  CameraBody,
  ColorLabel,
  ExifMetadata,
  FolderSortOrder,
  LibraryFolder,
  PhotoAsset,
  PhotoSubfolders,
  RatingCounts,
  RatingTag,
} from '../records/library';
import type { IngestOptions, IngestPlan, IngestSummary } from '../records/ingest';
import type { AppPreferences, RecoveryError, ShortcutBinding } from '../records/settings';
import type {
  CopyMatchedResult,
  ExportSelectionResult,
  PairDirection,
  PairScanResult,
  SelectionMatchRow,
} from '../records/workflows';
import type {
  AccessCodeRecord,
  ProofingPicksRecord,
  ProofingProjectRecord,
  SyncedFolderRecord,
  UploadFolderResult,
  UploadPlanRecord,
} from '../records/proofing';

/** The arguments of a command that takes none. */
export type NoArgs = Record<string, never>;

/** One command: the arguments object, the success value and the error value it rejects with. */
interface Command<Args, Answer, Failure = string> {
  args: Args;
  answer: Answer;
  error: Failure;
}

type FolderArgs = { folderId: string };
type AssetArgs = { assetId: string };
type PathArgs = { path: string };
/** `language`: the interface language the service answers in ("zh…" or anything else for English). */
type ProofingArgs = { language?: string | null };

export interface Commands {
  load_preferences: Command<NoArgs, AppPreferences>;
  save_preferences: Command<{ preferences: AppPreferences }, null>;
  get_shortcut_bindings: Command<NoArgs, ShortcutBinding[]>;
  set_shortcut_binding: Command<{ binding: ShortcutBinding }, null>;
  reset_shortcut_bindings: Command<NoArgs, ShortcutBinding[]>;
  send_native_notification: Command<{ title: string; body?: string | null }, null>;
  save_emergency_data: Command<{ filename: string; data: unknown }, null, RecoveryError>;
  /** Answers the JSON value saved under the name. */
  load_emergency_data: Command<{ filename: string }, unknown, RecoveryError>;
  /** Answers how many files were removed. */
  cleanup_old_recovery_files: Command<NoArgs, number, RecoveryError>;
  /** Answers null when the user cancelled the dialog. */
  select_library_folder: Command<NoArgs, LibraryFolder | null>;
  import_library_folder: Command<PathArgs, LibraryFolder>;
  /** The folders below `path`, down to three levels, with photos directly in them (a memory card's layout). */
  find_photo_subfolders: Command<PathArgs, PhotoSubfolders>;
  start_folder_scan: Command<FolderArgs, null>;
  write_folder_sidecars: Command<FolderArgs, { written: number; failed: number; first_error?: string }>;
  cancel_folder_scan: Command<FolderArgs, null>;
  list_folders: Command<NoArgs, LibraryFolder[]>;
  get_assets_window: Command<
    { folderId: string; filter: string; offset: number; limit: number } & AssetRefinement,
    PhotoAsset[]
  >;
  /** The flag counts of the photos that meet the refinement, when one is given. */
  get_rating_counts: Command<FolderArgs & AssetRefinement, RatingCounts>;
  remove_folder_from_library: Command<FolderArgs, null>;
  /** Looks at one photo's file again (found gone by the page) and stores what it finds. */
  check_asset_file: Command<AssetArgs, AssetFileCheck>;
  /** Answers how many of the folder's photos the last scan did not find. */
  count_missing_assets: Command<FolderArgs, { missing: number }>;
  /** Removes the folder's missing photos with their ratings; answers how many went. */
  remove_missing_assets: Command<FolderArgs, { removed: number }>;
  get_asset_detail: Command<AssetArgs, PhotoAsset>;
  get_exif_metadata: Command<AssetArgs, ExifMetadata>;
  open_folder: Command<FolderArgs, null>;
  set_asset_rating: Command<{ assetId: string; ratingTag: RatingTag }, null>;
  /**
   * `ratings` holds [asset id, rating] pairs. Answers the ids it could not
   * rate (no such asset: removed meanwhile), each once.
   */
  set_asset_ratings_batch: Command<{ ratings: [string, RatingTag][] }, { notRatedIds: string[] }>;
  /** Stars 0–5 per photo; answers like set_asset_ratings_batch. */
  /** Kept per folder; get_assets_window lists in it. */
  set_folder_sort_order: Command<{ folderId: string; sortOrder: FolderSortOrder }, null>;
  list_camera_bodies: Command<FolderArgs, CameraBody[]>;
  /** Seconds added to the body's clock in this folder (at most 48 hours either way; 0 removes it); files stay as they are. */
  set_camera_clock_shift: Command<{ folderId: string; cameraBody: string; shiftSeconds: number }, null>;
  set_asset_stars_batch: Command<{ stars: [string, number][] }, { notRatedIds: string[] }>;
  /** A colour label per photo ("none" takes it away); answers like set_asset_ratings_batch. */
  set_asset_labels_batch: Command<{ labels: [string, ColorLabel][] }, { notRatedIds: string[] }>;
  start_preview_processing: Command<FolderArgs, null>;
  /** Answers how many results were written. */
  flush_preview_results: Command<NoArgs, number>;
  prioritize_preview: Command<{ assetId: string; priority: number }, null>;
  /** Answers how many cache files were removed. */
  clear_preview_cache: Command<NoArgs, number>;
  /** Answers the bytes the preview cache's files take. */
  get_preview_cache_size: Command<NoArgs, number>;
  /** Answers null until the photo's preview has been analysed. */
  get_photo_analysis: Command<AssetArgs, PhotoAnalysis | null>;
  /** The folder's bursts and brackets, in list order. */
  get_folder_groups: Command<FolderArgs, PhotoGroup[]>;
  get_app_data_path: Command<NoArgs, string>;
  /** Answers the path of the copy. */
  backup_database: Command<NoArgs, string>;
  /** Answers how many files were copied. */
  export_keep_photos: Command<{ folderId: string; targetDir: string }, number>;
  reveal_in_file_manager: Command<PathArgs, null>;
  match_selection_sources: Command<{ folderId: string | null; fileNames: readonly string[] }, SelectionMatchRow[]>;
  export_selection_sources: Command<{ sourcePaths: readonly string[]; targetDir: string }, ExportSelectionResult>;
  scan_pair_matches: Command<{ rawDir: string; jpegDir: string; direction: PairDirection }, PairScanResult>;
  copy_matched_files: Command<{ filePaths: readonly string[]; targetDir: string }, CopyMatchedResult>;
  /** Writes the whole text to the file or nothing; rejects with "FILE_EXISTS" for a file already there unless `overwrite`. */
  write_text_file: Command<{ path: string; text: string; overwrite?: boolean }, null>;
  /** What an ingest would do; changes nothing. */
  plan_ingest: Command<{ options: IngestOptions }, IngestPlan>;
  /** Runs the ingest to its end (follow it through the ingest events); fails before copying anything when it does not fit. */
  start_ingest: Command<{ options: IngestOptions }, IngestSummary>;
  /** Cancels the ingest of that id, or every running one for null. */
  cancel_ingest: Command<{ ingestId: string | null }, null>;
  /** The project published from the folder, or null. */
  proofing_folder_project: Command<FolderArgs & ProofingArgs, ProofingProjectRecord | null>;
  /** The folder's project and how many of its photos an upload would send and the project holds. */
  proofing_upload_plan: Command<FolderArgs & ProofingArgs, UploadPlanRecord>;
  /**
   * Publishes the folder's photos (keeps, else all) that its project does
   * not hold yet and makes a new access code; progress as
   * `proofing://upload-progress`. Rejects with "NO_PREVIEWS" when nothing
   * was uploaded.
   */
  proofing_upload_folder: Command<
    FolderArgs & ProofingArgs & { projectName: string; selectionLimit: number },
    UploadFolderResult
  >;
  /** A new access code for the folder's project; rejects with "PROJECT_NOT_FOUND" without one. */
  proofing_regenerate_code: Command<FolderArgs & ProofingArgs, AccessCodeRecord>;
  /** The client picks of every published folder; progress as `proofing://sync-progress`. */
  proofing_sync: Command<ProofingArgs, { folders: SyncedFolderRecord[] }>;
  /** The local path of the web copy of a picture of the service, fetched, checked and re-encoded once. */
  proofing_web_copy: Command<ProofingArgs & { url: string }, string>;
  /** The project links and client selections the catalogue keeps, by folder id. */
  proofing_picks: Command<NoArgs, ProofingPicksRecord>;
  /**
   * Takes the page's old local-storage records (either may be null) into
   * the catalogue: entries of catalogued folders it holds nothing for yet.
   * Answers how many entries were stored.
   */
  proofing_import_picks: Command<{ links: unknown; selections: unknown }, number>;
  /** Sets the folder's gallery expiry (ms since 1970, null: open for good) and client download switch; answers the project. */
  proofing_gallery_options: Command<
    ProofingArgs & { folderId: string; expiresAt: number | null; clientDownload: boolean },
    ProofingProjectRecord
  >;
}

export type CommandName = keyof Commands;
export type CommandArgs<C extends CommandName> = Commands[C]['args'];
export type CommandAnswer<C extends CommandName> = Commands[C]['answer'];
/** What the promise of `invoke(C)` rejects with when the command fails (an Error when it could not run). */
export type CommandError<C extends CommandName> = Commands[C]['error'];

/** The arguments after the command's name: optional for a command that takes none. */
export type ArgsOf<C extends CommandName> = C extends CommandName
  ? CommandArgs<C> extends NoArgs
    ? [args?: NoArgs]
    : [args: CommandArgs<C>]
  : never;

/**
 * Runs a back-end command. Resolves with its success value; rejects with its
 * error value as the back end sent it, or with an Error when the request
 * could not be sent or the answer could not be read.
 */
export type Invoke = <C extends CommandName>(command: C, ...args: ArgsOf<C>) => Promise<CommandAnswer<C>>;
