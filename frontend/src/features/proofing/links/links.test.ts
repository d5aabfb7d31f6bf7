import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createProjectLinkStore, type ProjectLinkStore } from '../../../stores/projectLinks';
import type { ProofingProjectRecord as ProofingProject } from '../../../records/proofing';
import { lookUpFolderProject } from './lookUpFolderProject';
import type { ProofingToasts } from '../toasts';
import { regenerateAccessCode } from './regenerateAccessCode';

const PROJECT: ProofingProject = { id: 'p1', slug: 's1', name: 'Wedding', sourceFolderId: 'f1', selectionLimit: 1, activeAccessCode: { code: 'OLD' } };
const EARLIER = { projectId: 'p0', slug: 's0', code: 'X' };

let links: ProjectLinkStore;
beforeEach(() => {
  links = createProjectLinkStore();
});

const answering = (project: () => Promise<ProofingProject | null>) => ({ findFolderProject: vi.fn(project) });

describe('looking up a folder\'s project', () => {
  it.each([
    ['a project links it', async () => PROJECT, { projectId: 'p1', slug: 's1', code: 'OLD' }],
    ['no project links null', async () => null, null],
  ])('%s', async (_case, project, link) => {
    links.getState().linkFolder('f1', EARLIER);
    await lookUpFolderProject({ api: answering(project), links }, 'f1', 'leave');
    expect(links.getState().linkedByFolderId.f1).toEqual(link);
  });

  it.each([
    ['link-null', null],
    ['leave', EARLIER],
  ] as const)('a failure with "%s" leaves %j and rejects', async (onFailure, left) => {
    links.getState().linkFolder('f1', EARLIER);
    const api = answering(() => Promise.reject(new Error('Request failed (500)')));
    await expect(lookUpFolderProject({ api, links }, 'f1', onFailure)).rejects.toThrow('Request failed (500)');
    expect(links.getState().linkedByFolderId.f1).toEqual(left);
  });
});

describe('regenerating the access code', () => {
  let toasts: { [K in keyof ProofingToasts]: ReturnType<typeof vi.fn> };
  beforeEach(() => {
    toasts = { loading: vi.fn(() => 7), success: vi.fn(), info: vi.fn(), error: vi.fn() };
  });

  it('links the folder with the new code and shows it', async () => {
    const api = { regenerateCode: vi.fn(async () => ({ code: 'NEW123', slug: 's1', projectId: 'p1' })) };
    await expect(regenerateAccessCode({ api, links, toasts: toasts as unknown as ProofingToasts }, 'f1')).resolves.toBe('NEW123');
    expect(api.regenerateCode).toHaveBeenCalledWith('f1');
    expect(toasts.loading).toHaveBeenCalledWith('Regenerating access code…');
    expect(toasts.success).toHaveBeenCalledWith('Access code regenerated', { id: 7, description: 'NEW123' });
    expect(links.getState().linkedByFolderId.f1).toEqual({ projectId: 'p1', slug: 's1', code: 'NEW123' });
  });

  it.each<[string, unknown, string]>([
    ['a folder never uploaded', 'PROJECT_NOT_FOUND', 'Upload this folder to the website first'],
    ['a refused request', 'Not signed in', 'Not signed in'],
    ['a failure without a text', {}, 'Upload failed'],
  ])('tells %s with "%s"', async (_case, failure, message) => {
    links.getState().linkFolder('f1', EARLIER);
    const api = { regenerateCode: vi.fn(() => Promise.reject(failure)) };
    await expect(regenerateAccessCode({ api, links, toasts: toasts as unknown as ProofingToasts }, 'f1')).resolves.toBeNull();
    expect(toasts.error).toHaveBeenCalledWith(message, { id: 7 });
    expect(toasts.success).not.toHaveBeenCalled();
    expect(links.getState().linkedByFolderId.f1).toEqual(EARLIER);
  });
});
