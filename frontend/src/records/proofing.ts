// The proofing records the back end answers with: a project of the service,
// an access code, an upload's outcome and the client picks a sync brings back.

/** How the id of a stand-in for a client pick (its web copy) starts. */
export const CLIENT_ASSET_PREFIX = 'client:';

/** The interface language the proofing service answers in: "zh…" for Chinese, anything else for English. */
export type ServiceLanguage = string;

/** A project as the proofing service describes it. */
export interface ProofingProjectRecord {
  id: string;
  slug: string;
  name: string;
  sourceFolderId: string | null;
  selectionLimit: number;
  activeAccessCode: { code: string } | null;
  /** After this time (ms since 1970) the gallery is closed to clients; null: open for good. */
  expiresAt?: number | null;
  /** Clients may download the proofs of the photos they picked. */
  clientDownload?: boolean;
}

/** A new access code and the project it opens. */
export interface AccessCodeRecord {
  code: string;
  slug: string;
  projectId: string;
}

/** What an upload of a folder would do. */
export interface UploadPlanRecord {
  project: ProofingProjectRecord | null;
  /** Photos the upload would send. */
  pending: number;
  /** Photos the project holds. */
  onWebsite: number;
}

/** A finished upload with the new access code. */
export interface UploadFolderResult extends AccessCodeRecord {
  /** How many photos went: the length of `uploadedNames`. */
  uploaded: number;
  /** The names online of the photos sent, in order. */
  uploadedNames: string[];
  /** Photos the project already held (by asset id, or by name for older photos): not sent again. */
  alreadyOnline: number;
  /** Photos whose preview could not be made into a JPEG proof. */
  skipped: number;
}

/** One photo of a project (of a client's selection here). */
export interface ProjectPhotoRecord {
  id: string;
  /** The name online, ending in ".jpg". */
  fileName: string;
  /** An absolute URL on the service. */
  previewUrl: string;
  /** The asset id it was uploaded with; null for photos uploaded without one. */
  assetId: string | null;
  /** The catalogued photo it stands for (by asset id, else by stem); null when none. */
  localAssetId: string | null;
}

/** A client's comment on a photo of the selection (`person` null for a client who gave no name). */
export interface SelectionCommentRecord {
  photoId: string;
  person: string | null;
  text: string;
}

/** One person's own picks, and those marked "not sure" (photo ids of the project). */
export interface SelectionPersonRecord {
  name: string | null;
  photoIds: string[];
  unsureIds: string[];
}

/** A project's client selection: `photos` is the union of everyone's picks. */
export interface ClientSelectionRecord {
  projectId: string;
  projectName: string;
  status: string;
  selectionLimit: number;
  submitted: boolean;
  /** Selections synced before these came along lack them. */
  submittedAt?: number | null;
  photos: ProjectPhotoRecord[];
  comments?: SelectionCommentRecord[];
  people?: SelectionPersonRecord[];
}

/** One folder of a sync: its project (null: none) and selection (null: none or the lookup failed). */
export interface SyncedFolderRecord {
  folderId: string;
  project: ProofingProjectRecord | null;
  selection: ClientSelectionRecord | null;
  lookupFailed: boolean;
  /** A submission the catalogue did not hold before this sync. */
  newSelection?: boolean;
}

/** A folder's project as the catalogue keeps it: id, slug and active access code (null when none). */
export interface ProjectLinkRecord {
  projectId: string;
  slug: string;
  code: string | null;
}

/** A picked photo as the catalogue keeps it; selections synced before asset ids travelled lack them. */
export type StoredPhotoRecord = Pick<ProjectPhotoRecord, 'id' | 'fileName' | 'previewUrl'> &
  Partial<Pick<ProjectPhotoRecord, 'assetId' | 'localAssetId'>>;

/** A selection as the catalogue keeps it, with the ISO 8601 time of its sync. */
export interface StoredSelectionRecord extends Omit<ClientSelectionRecord, 'photos'> {
  photos: StoredPhotoRecord[];
  syncedAt: string;
}

/** The catalogue's proofing records by folder id (null: looked up, none). */
export interface ProofingPicksRecord {
  links: Record<string, ProjectLinkRecord | null>;
  selections: Record<string, StoredSelectionRecord | null>;
}

/** Payload of `proofing://upload-progress`, sent after each uploaded photo. */
export interface UploadProgressEvent {
  folder_id: string;
  processed: number;
  total: number;
  current_file: string;
}

/** Payload of `proofing://sync-progress`, sent as each folder starts and at the end. */
export interface SyncProgressEvent {
  processed: number;
  total: number;
  current: string;
}
