// A proofing service in memory for tests of the proofing views: the desktop
// requests a signed-in user makes, answered through a stand-in for fetch,
// and the shell's proofing service that tells the base URL and the token.
import { vi } from 'vitest';
import { setServices, type ShellServices } from '../../../bridge';
import { fakeServices, type FakeServices } from '../../../testing/fakeServices';
import type { ClientPhoto, ProofingProject } from '../api/projects';
import { fakeFetch, type Answer, type SeenRequest } from './fakeFetch';

export const SERVICE_BASE = 'http://127.0.0.1:4000';

export interface FakeProject extends ProofingProject {
  uploaded: string[];
  picks: ClientPhoto[];
  submitted: boolean;
}

export interface FakeService {
  services: FakeServices;
  projects: FakeProject[];
  seen: SeenRequest[];
  /** Makes every request to `path` (method and path without the query) answer `answer` instead. */
  fail(route: string, answer: Answer): void;
}

/** Installs the services and fetch; restore with vi.unstubAllGlobals(). */
export function installFakeService(): FakeService {
  const projects: FakeProject[] = [];
  const failures = new Map<string, Answer>();
  let codes = 0;
  const newCode = () => `CODE${String(++codes).padStart(2, '0')}`;
  const fetcher = fakeFetch((request) => {
    const url = new URL(request.url);
    const route = `${request.method} ${url.pathname}`;
    const failure = failures.get(route);
    if (failure) return failure;
    const byId = (id: string) => projects.find((project) => project.id === decodeURIComponent(id));
    const parts = url.pathname.split('/').slice(4);
    if (route === 'GET /api/desktop/projects') {
      const folderId = url.searchParams.get('folderId');
      if (folderId === null) return { status: 200, body: { projects } };
      return { status: 200, body: { project: projects.find((project) => project.sourceFolderId === folderId) ?? null } };
    }
    if (route === 'POST /api/desktop/projects') {
      const fields = JSON.parse(String(request.body)) as { name: string; selectionLimit: number; sourceFolderId: string };
      const id = `p${projects.length + 1}`;
      const made: FakeProject = { id, slug: `slug-${id}`, activeAccessCode: null, uploaded: [], picks: [], submitted: false, ...fields };
      projects.push(made);
      return { status: 201, body: { project: made } };
    }
    const project = parts[0] ? byId(parts[0]) : undefined;
    if (!project) return { status: 404, body: { error: 'Project not found' } };
    if (request.method === 'PATCH') {
      Object.assign(project, JSON.parse(String(request.body)));
      return { status: 200, body: { project } };
    }
    if (parts[1] === 'photos' && request.method === 'GET') {
      const photos = project.uploaded.map((fileName, index) => ({ id: `${project.id}-${index}`, fileName, previewUrl: `/media/${index}.jpg` }));
      return { status: 200, body: { photos } };
    }
    if (parts[1] === 'photos') {
      project.uploaded.push(String((request.body as FormData).get('originalFileName')));
      return { status: 201, body: {} };
    }
    if (parts[1] === 'access-code') {
      project.activeAccessCode = { code: newCode() };
      return { status: 200, body: { code: project.activeAccessCode.code, slug: project.slug, projectId: project.id } };
    }
    if (parts[1] === 'selection') {
      const { id, name, selectionLimit, submitted, picks } = project;
      return { status: 200, body: { selection: { projectId: id, projectName: name, status: 'open', selectionLimit, submitted, photos: picks } } };
    }
    return { status: 404, body: { error: 'Not found' } };
  });
  vi.stubGlobal('fetch', fetcher.fetch);
  const services = fakeServices();
  const signedIn: Partial<ShellServices['proofing']> = {
    account: vi.fn(async () => ({ baseUrl: `${SERVICE_BASE}/`, email: 'me@example.com', keyring: true })),
    accessToken: vi.fn(async () => ({ accessToken: 'token', expiresAt: Date.now() + 3_600_000 })),
    refreshAccessToken: vi.fn(async () => ({ accessToken: 'token', expiresAt: Date.now() + 3_600_000 })),
  };
  Object.assign(services.proofing, signedIn);
  setServices(services);
  return { services, projects, seen: fetcher.seen, fail: (route, answer) => failures.set(route, answer) };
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
