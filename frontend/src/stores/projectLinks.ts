// The project link store ("loupewise-project-links" in local storage, only
// `linkedByFolderId` kept): which proofing project each folder is published
// as, and the upload dialog's open state.
import { create, type StoreApi, type UseBoundStore } from 'zustand';
import { persist } from 'zustand/middleware';
import type { ProofingProjectRecord } from '../records/proofing';
import { persistFolderRecord } from './persisted';

export const PROJECT_LINKS_KEY = 'loupewise-project-links';

/** A folder's project: its id, slug and active access code (null when none). */
export interface ProjectLink {
  projectId: string;
  slug: string;
  code: string | null;
}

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
  openUpload(folder: UploadFolder): void;
  closeUpload(): void;
}

export type ProjectLinkStore = UseBoundStore<StoreApi<ProjectLinkState>>;

/** The link a project gives its folder. */
export function projectLink(project: Pick<ProofingProjectRecord, 'id' | 'slug' | 'activeAccessCode'>): ProjectLink {
  return { projectId: project.id, slug: project.slug, code: project.activeAccessCode?.code ?? null };
}

/** A store reading and writing local storage; the app holds one, tests make their own. */
export function createProjectLinkStore(): ProjectLinkStore {
  return create<ProjectLinkState>()(
    persist(
      (set) => ({
        linkedByFolderId: {},
        open: false,
        folder: null,
        linkFolder: (folderId, link) => set((state) => ({ linkedByFolderId: { ...state.linkedByFolderId, [folderId]: link } })),
        openUpload: (folder) => set({ open: true, folder }),
        closeUpload: () => set({ open: false }),
      }),
      persistFolderRecord<ProjectLinkState, 'linkedByFolderId'>(PROJECT_LINKS_KEY, 'linkedByFolderId'),
    ),
  );
}

export const useProjectLinkStore = createProjectLinkStore();
