// The project link store: which proofing project each folder is published
// as, as the catalogue keeps it (the proofing commands write it there; this
// store mirrors it), and the upload dialog's open state.
import { create, type StoreApi, type UseBoundStore } from 'zustand';
import type { ProjectLinkRecord, ProofingProjectRecord } from '../records/proofing';

/** The local-storage key the page kept the links under before the catalogue did. */
export const PROJECT_LINKS_KEY = 'loupewise-project-links';

/** A folder's project: its id, slug and active access code (null when none). */
export type ProjectLink = ProjectLinkRecord;

/** The folder the upload dialog is for. */
export interface UploadFolder {
  id: string;
  rootPath: string;
  displayName: string;
}

export interface ProjectLinkState {
  /** A folder's link, null when it was looked up and has no project; absent when never looked up. */
  linkedByFolderId: Record<string, ProjectLink | null>;
  open: boolean;
  folder: UploadFolder | null;
  /** Records a lookup's outcome for `folderId`. */
  linkFolder(folderId: string, link: ProjectLink | null): void;
  /** Replaces every link with the catalogue's. */
  loadLinks(linkedByFolderId: Record<string, ProjectLink | null>): void;
  openUpload(folder: UploadFolder): void;
  closeUpload(): void;
}

export type ProjectLinkStore = UseBoundStore<StoreApi<ProjectLinkState>>;

/** The link a project gives its folder. */
export function projectLink(project: Pick<ProofingProjectRecord, 'id' | 'slug' | 'activeAccessCode'>): ProjectLink {
  return { projectId: project.id, slug: project.slug, code: project.activeAccessCode?.code ?? null };
}

/** A store; the app holds one, tests make their own. */
export function createProjectLinkStore(): ProjectLinkStore {
  return create<ProjectLinkState>()((set) => ({
    linkedByFolderId: {},
    open: false,
    folder: null,
    linkFolder: (folderId, link) => set((state) => ({ linkedByFolderId: { ...state.linkedByFolderId, [folderId]: link } })),
    loadLinks: (linkedByFolderId) => set({ linkedByFolderId }),
    openUpload: (folder) => set({ open: true, folder }),
    closeUpload: () => set({ open: false }),
  }));
}

export const useProjectLinkStore = createProjectLinkStore();
