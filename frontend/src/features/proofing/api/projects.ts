// The proofing service's desktop requests, one function each; path
// parameters are URL-encoded.
import type { ProofingClient } from './request';

/** A project as the service describes it. */
export interface ProofingProject {
  id: string;
  slug: string;
  name: string;
  sourceFolderId?: string | null;
  selectionLimit?: number;
  activeAccessCode: { code: string } | null;
}

/** The fields a project is created or updated with. */
export interface ProjectFields {
  name: string;
  selectionLimit: number;
  sourceFolderPath: string;
  sourceFolderId: string;
}

/** One photo the client picked; `previewUrl` may be a path on the service. */
export interface ClientPhoto {
  id: string;
  fileName: string;
  previewUrl: string;
}

/** The client's selection of a project. */
export interface ClientSelectionAnswer {
  projectId: string;
  projectName: string;
  status: string;
  selectionLimit: number;
  submitted: boolean;
  photos: ClientPhoto[];
}

/** A new access code and where it opens. */
export interface AccessCodeAnswer {
  code: string;
  slug: string;
  projectId: string;
}

export interface ProofingApi {
  /** The signed-in user's projects. */
  listProjects(): Promise<ProofingProject[]>;
  /** The project published from the folder, or null when there is none. */
  findFolderProject(folderId: string): Promise<ProofingProject | null>;
  createProject(fields: ProjectFields): Promise<ProofingProject>;
  updateProject(projectId: string, fields: ProjectFields): Promise<ProofingProject>;
  /** Uploads one JPEG under `fileName`, also sent as its original file name. */
  uploadPhoto(projectId: string, data: Blob, fileName: string): Promise<void>;
  /** Replaces the project's access code with a new one. */
  createAccessCode(projectId: string): Promise<AccessCodeAnswer>;
  getSelection(projectId: string): Promise<ClientSelectionAnswer>;
  /** Every photo on the website for the project; an older service without the list answers null. */
  listPhotos(projectId: string): Promise<ClientPhoto[] | null>;
}

const PROJECTS = '/api/desktop/projects';
const project = (projectId: string) => `${PROJECTS}/${encodeURIComponent(projectId)}`;

/** The requests over `client`. */
export function proofingApi(client: ProofingClient): ProofingApi {
  return {
    listProjects: async () => (await client.send<{ projects?: ProofingProject[] }>({ method: 'GET', path: PROJECTS })).projects ?? [],
    findFolderProject: async (folderId) =>
      (await client.send<{ project?: ProofingProject | null }>({ method: 'GET', path: `${PROJECTS}?folderId=${encodeURIComponent(folderId)}` }))
        .project ?? null,
    createProject: async (fields) =>
      (await client.send<{ project: ProofingProject }>({ method: 'POST', path: PROJECTS, json: fields })).project,
    updateProject: async (projectId, fields) =>
      (await client.send<{ project: ProofingProject }>({ method: 'PATCH', path: project(projectId), json: fields })).project,
    uploadPhoto: async (projectId, data, fileName) => {
      const form = new FormData();
      form.append('file', data, fileName);
      form.append('originalFileName', fileName);
      await client.send({ method: 'POST', path: `${project(projectId)}/photos`, form });
    },
    createAccessCode: (projectId) => client.send<AccessCodeAnswer>({ method: 'POST', path: `${project(projectId)}/access-code` }),
    getSelection: async (projectId) =>
      (await client.send<{ selection: ClientSelectionAnswer }>({ method: 'GET', path: `${project(projectId)}/selection` })).selection,
    listPhotos: async (projectId) => {
      const answer = await client.send<{ photos?: ClientPhoto[] }>({ method: 'GET', path: `${project(projectId)}/photos` });
      return Array.isArray(answer.photos) ? answer.photos : null;
    },
  };
}
