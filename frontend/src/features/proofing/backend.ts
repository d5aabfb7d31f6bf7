// The proofing work the back end does for the page: every request to the
// proofing service goes through these commands, in the interface language.
import { invoke, listen, type Unlisten } from '../../bridge';
import { strings } from '../../i18n/setup';
import type {
  AccessCodeRecord,
  ProofingProjectRecord,
  SyncedFolderRecord,
  SyncProgressEvent,
  UploadFolderResult,
  UploadPlanRecord,
  UploadProgressEvent,
} from '../../records/proofing';

export interface ProofingBackend {
  /** The project published from the folder, or null. */
  findFolderProject(folderId: string): Promise<ProofingProjectRecord | null>;
  /** The folder's project and how many photos an upload would send. */
  uploadPlan(folderId: string): Promise<UploadPlanRecord>;
  /** Publishes the folder; rejects with "NO_PREVIEWS" when nothing was sent. */
  uploadFolder(folderId: string, projectName: string, selectionLimit: number): Promise<UploadFolderResult>;
  /** A new access code; rejects with "PROJECT_NOT_FOUND" for a folder never uploaded. */
  regenerateCode(folderId: string): Promise<AccessCodeRecord>;
  /** The client picks of every published folder. */
  sync(): Promise<SyncedFolderRecord[]>;
  /** Sets when the folder's gallery closes (null: never) and whether clients may download their picks; answers the project. */
  galleryOptions(folderId: string, expiresAt: number | null, clientDownload: boolean): Promise<ProofingProjectRecord>;
  onUploadProgress(handler: (event: UploadProgressEvent) => void): Unlisten;
  onSyncProgress(handler: (event: SyncProgressEvent) => void): Unlisten;
}

const language = () => strings.language ?? '';

/** The back end over the bridge's commands and events. */
export const proofingBackend: ProofingBackend = {
  findFolderProject: (folderId) => invoke('proofing_folder_project', { folderId, language: language() }),
  uploadPlan: (folderId) => invoke('proofing_upload_plan', { folderId, language: language() }),
  uploadFolder: (folderId, projectName, selectionLimit) =>
    invoke('proofing_upload_folder', { folderId, projectName, selectionLimit, language: language() }),
  regenerateCode: (folderId) => invoke('proofing_regenerate_code', { folderId, language: language() }),
  sync: async () => (await invoke('proofing_sync', { language: language() })).folders,
  galleryOptions: (folderId, expiresAt, clientDownload) =>
    invoke('proofing_gallery_options', { folderId, expiresAt, clientDownload, language: language() }),
  onUploadProgress: (handler) => listen('proofing://upload-progress', handler),
  onSyncProgress: (handler) => listen('proofing://sync-progress', handler),
};
