// A proofing back end in memory for tests of the proofing views: the
// proofing commands answered from projects held here, over the scripted
// command answers, and the shell's account that tells the base URL.
import { vi } from 'vitest';
import { setServices, type ShellServices } from '../../../bridge';
import type { ProjectPhotoRecord, ProofingProjectRecord } from '../../../records/proofing';
import type { PhotoAsset } from '../../../records/library';
import { fakeServices, type FakeServices } from '../../../testing/fakeServices';
import type { Answers } from '../../../testing/scriptedCommands';

export const SERVICE_BASE = 'http://127.0.0.1:4000';

export interface FakeProject extends ProofingProjectRecord {
  uploaded: string[];
  picks: ProjectPhotoRecord[];
  submitted: boolean;
}

export interface FakeService {
  services: FakeServices;
  projects: FakeProject[];
  /** The proofing commands sent, in order. */
  seen: { command: string; args: Record<string, unknown> }[];
  /** Makes `command` fail with `text`. */
  fail(command: string, text: string): void;
}

/** The name online of a photo: its stem with ".jpg". */
const onlineName = (asset: PhotoAsset) => `${asset.fileName.replace(/\.[^.]*$/, '').trim() || 'photo'}.jpg`;

/** The names an upload of the folder would send: its keeps with a preview. */
const folderNames = (answers: Answers, folderId: string): string[] =>
  (answers.get_assets_window!({ folderId, filter: 'keep', offset: 0, limit: 10000 }) as PhotoAsset[])
    .filter((asset) => asset.previewCachePath || asset.mediaType === 'jpeg')
    .map(onlineName);

/** Installs the proofing commands into `answers` and the signed-in shell services. */
export function installFakeService(answers: Answers): FakeService {
  const projects: FakeProject[] = [];
  const failures = new Map<string, string>();
  const seen: FakeService['seen'] = [];
  let codes = 0;
  const newCode = (project: FakeProject) => {
    project.activeAccessCode = { code: `CODE${String(++codes).padStart(2, '0')}` };
    return { code: project.activeAccessCode.code, slug: project.slug, projectId: project.id };
  };
  const byFolder = (folderId: string) => projects.find((project) => project.sourceFolderId === folderId) ?? null;
  const command = (name: string, answer: (args: Record<string, any>) => unknown) => {
    answers[name] = (args: Record<string, any>) => {
      seen.push({ command: name, args });
      const failure = failures.get(name);
      if (failure !== undefined) throw failure;
      return answer(args);
    };
  };
  command('proofing_folder_project', ({ folderId }) => byFolder(folderId));
  command('proofing_upload_plan', ({ folderId }) => {
    const project = byFolder(folderId);
    const names = folderNames(answers, folderId);
    return { project, pending: names.filter((name) => !project?.uploaded.includes(name)).length, onWebsite: project?.uploaded.length ?? 0 };
  });
  command('proofing_upload_folder', ({ folderId, projectName, selectionLimit }) => {
    let project = byFolder(folderId);
    if (!project) {
      const id = `p${projects.length + 1}`;
      project = { id, slug: `slug-${id}`, name: projectName, sourceFolderId: folderId, selectionLimit, activeAccessCode: null, uploaded: [], picks: [], submitted: false };
      projects.push(project);
    }
    Object.assign(project, { name: projectName, selectionLimit });
    const fresh = folderNames(answers, folderId).filter((name) => !project.uploaded.includes(name));
    if (fresh.length === 0) throw 'NO_PREVIEWS';
    project.uploaded.push(...fresh);
    return { ...newCode(project), uploaded: fresh.length, uploadedNames: fresh, alreadyOnline: 0, skipped: 0 };
  });
  command('proofing_regenerate_code', ({ folderId }) => {
    const project = byFolder(folderId);
    if (!project) throw 'PROJECT_NOT_FOUND';
    return newCode(project);
  });
  command('proofing_gallery_options', ({ folderId, expiresAt, clientDownload }) => {
    const project = byFolder(folderId);
    if (!project) throw 'PROJECT_NOT_FOUND';
    return Object.assign(project, { expiresAt, clientDownload });
  });
  command('proofing_sync', () => ({
    folders: projects.map((project) => ({
      folderId: project.sourceFolderId,
      project,
      selection: {
        projectId: project.id,
        projectName: project.name,
        status: 'open',
        selectionLimit: project.selectionLimit,
        submitted: project.submitted,
        photos: project.picks,
      },
      lookupFailed: false,
    })),
  }));
  const services = fakeServices();
  const signedIn: Partial<ShellServices['proofing']> = {
    account: vi.fn(async () => ({ baseUrl: `${SERVICE_BASE}/`, email: 'me@example.com', keyring: true })),
  };
  Object.assign(services.proofing, signedIn);
  setServices(services);
  return { services, projects, seen, fail: (name, text) => failures.set(name, text) };
}

/** A project of folder `folderId` already on the service. */
export function publishedProject(service: FakeService, folderId: string, fields: Partial<FakeProject> = {}): FakeProject {
  const id = `p${service.projects.length + 1}`;
  const project: FakeProject = {
    id,
    slug: `slug-${id}`,
    name: `Project ${folderId}`,
    sourceFolderId: folderId,
    selectionLimit: 3,
    activeAccessCode: { code: 'OLD123' },
    uploaded: [],
    picks: [],
    submitted: false,
    ...fields,
  };
  service.projects.push(project);
  return project;
}
