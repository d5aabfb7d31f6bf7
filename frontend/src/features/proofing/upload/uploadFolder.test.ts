import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createProjectLinkStore, type ProjectLinkStore } from '../../../stores/projectLinks';
import { useTaskStore } from '../../../stores/tasks';
import { photo } from '../../../testing/records';
import { ProofingError } from '../api/errors';
import type { ProofingProject } from '../api/projects';
import type { UploadablePreview } from '../rules/collectPreviews';
import { NO_PREVIEWS, uploadFolder, type UploadDependencies } from './uploadFolder';

const FOLDER = { id: 'f1', rootPath: '/photos/f1' };
const EXISTING: ProofingProject = { id: 'p1', slug: 's1', name: 'Old name', sourceFolderId: 'f1', activeAccessCode: null };

const preview = (id: string, fileName = `${id}.NEF`): UploadablePreview => ({
  asset: photo(id, { fileName, mediaType: 'raw' }),
  sourcePath: `/cache/${id}.jpg`,
});

let links: ProjectLinkStore;
beforeEach(() => {
  links = createProjectLinkStore();
  useTaskStore.setState({ tasks: [] });
});

/** Dependencies over a service holding `existing` as the folder's project; files named in `unreadable` cannot be read. */
function setup(previews: UploadablePreview[], existing: ProofingProject | null = null, unreadable: string[] = []) {
  const made: ProofingProject = { id: 'p9', slug: 's9', name: 'New', sourceFolderId: 'f1', activeAccessCode: null };
  const api = {
    findFolderProject: vi.fn(async () => existing),
    createProject: vi.fn(async () => made),
    updateProject: vi.fn(async () => existing ?? made),
    uploadPhoto: vi.fn(async (_projectId: string, _data: Blob, _fileName: string) => undefined),
    createAccessCode: vi.fn(async (projectId: string) => ({ code: 'ABC234', slug: `slug-${projectId}`, projectId })),
  };
  const deps: UploadDependencies = {
    api,
    links,
    tasks: useTaskStore,
    collect: vi.fn(async () => previews),
    readFile: vi.fn(async (path: string) => {
      if (unreadable.includes(path)) throw new Error('gone');
      return new TextEncoder().encode(path);
    }),
    compress: vi.fn(async (bytes: Uint8Array) => new Blob([bytes as BlobPart], { type: 'image/jpeg' })),
    now: () => 1_700_000_000_000,
  };
  return { deps, api };
}

const task = () => useTaskStore.getState().tasks[0];

describe('uploading a folder', () => {
  it('creates a project, uploads each preview in order under its JPEG name, and makes a code', async () => {
    const { deps, api } = setup([preview('a', 'DSC_1.NEF'), preview('b', ' DSC 2 .CR3')]);
    await expect(uploadFolder(deps, { folder: FOLDER, projectName: 'Wedding', selectionLimit: 2 })).resolves.toEqual({
      code: 'ABC234',
      slug: 'slug-p9',
      projectId: 'p9',
      uploadedNames: ['DSC_1.jpg', 'DSC 2.jpg'],
    });
    expect(api.createProject).toHaveBeenCalledWith({ name: 'Wedding', selectionLimit: 2, sourceFolderPath: '/photos/f1', sourceFolderId: 'f1' });
    expect(api.uploadPhoto.mock.calls.map(([projectId, , name]) => [projectId, name])).toEqual([
      ['p9', 'DSC_1.jpg'],
      ['p9', 'DSC 2.jpg'],
    ]);
    expect(task()).toMatchObject({ id: 'upload-f1-1700000000000', kind: 'upload', title: 'Wedding', status: 'completed', processed: 2, total: 2 });
  });

  it('updates the folder\'s existing project, keeping its name when none is given', async () => {
    const { deps, api } = setup([preview('a')], EXISTING);
    await uploadFolder(deps, { folder: FOLDER, projectName: '', selectionLimit: 1 });
    expect(api.createProject).not.toHaveBeenCalled();
    expect(api.updateProject).toHaveBeenCalledWith('p1', { name: 'Old name', selectionLimit: 1, sourceFolderPath: '/photos/f1', sourceFolderId: 'f1' });
    expect(api.createAccessCode).toHaveBeenCalledWith('p1');
  });

  it('leaves out a preview whose file cannot be read', async () => {
    const { deps, api } = setup([preview('a'), preview('b')], null, ['/cache/a.jpg']);
    await expect(uploadFolder(deps, { folder: FOLDER, projectName: 'W', selectionLimit: 1 })).resolves.toMatchObject({ uploadedNames: ['b.jpg'] });
    expect(api.uploadPhoto).toHaveBeenCalledTimes(1);
  });

  it('sends only the names the website does not hold yet, once each', async () => {
    const { deps, api } = setup([preview('a', 'IMG_1.CR3'), preview('b', 'IMG_1.JPG'), preview('c', 'IMG_2.CR3'), preview('d', 'IMG_3.CR3')]);
    const result = await uploadFolder(deps, { folder: FOLDER, projectName: 'W', selectionLimit: 1, onWebsite: new Set(['IMG_2.jpg']) });
    expect(result.uploadedNames).toEqual(['IMG_1.jpg', 'IMG_3.jpg']);
    expect(api.uploadPhoto).toHaveBeenCalledTimes(2);
    expect(task()).toMatchObject({ status: 'completed', processed: 2, total: 2 });
  });

  it.each([
    ['nothing new', [preview('a')], [], false, ['a.jpg']],
    ['no previews', [], [], false],
    ['no readable preview', [preview('a')], ['/cache/a.jpg'], true],
  ])('fails with NO_PREVIEWS with %s', async (_case, previews, unreadable, hadTask, onWebsite: string[] = []) => {
    const { deps, api } = setup(previews, null, unreadable);
    await expect(uploadFolder(deps, { folder: FOLDER, projectName: 'W', selectionLimit: 1, onWebsite: new Set(onWebsite) })).rejects.toThrow(NO_PREVIEWS);
    expect(api.createAccessCode).not.toHaveBeenCalled();
    expect(task()?.status).toBe(hadTask ? 'failed' : undefined);
  });

  it('stops at a failed upload and fails the task with its text', async () => {
    const { deps, api } = setup([preview('a'), preview('b')]);
    api.uploadPhoto.mockRejectedValueOnce(new ProofingError('Photo too large', 413));
    await expect(uploadFolder(deps, { folder: FOLDER, projectName: 'W', selectionLimit: 1 })).rejects.toThrow('Photo too large');
    expect(api.uploadPhoto).toHaveBeenCalledTimes(1);
    expect(task()).toMatchObject({ status: 'failed', error: 'Photo too large' });
  });

  it('makes the next two previews small while one uploads, uploading one at a time in order', async () => {
    const { deps, api } = setup(['a', 'b', 'c', 'd', 'e'].map((id) => preview(id)));
    const tick = () => new Promise((resolve) => setTimeout(resolve, 2));
    let compressing = 0;
    let mostCompressing = 0;
    let compressed = 0;
    let started = 0;
    let uploading = 0;
    deps.compress = vi.fn(async (bytes: Uint8Array) => {
      started += 1;
      compressing += 1;
      mostCompressing = Math.max(mostCompressing, compressing);
      await tick();
      compressing -= 1;
      compressed += 1;
      return new Blob([bytes as BlobPart], { type: 'image/jpeg' });
    });
    const seenAtUpload: [number, number][] = [];
    api.uploadPhoto.mockImplementation(async () => {
      uploading += 1;
      expect(uploading).toBe(1);
      seenAtUpload.push([started, compressed]);
      await tick();
      await tick();
      uploading -= 1;
    });
    await uploadFolder(deps, { folder: FOLDER, projectName: 'W', selectionLimit: 1 });
    expect(api.uploadPhoto.mock.calls.map(([, , name]) => name)).toEqual(['a.jpg', 'b.jpg', 'c.jpg', 'd.jpg', 'e.jpg']);
    expect(mostCompressing).toBe(2);
    // When upload k starts, preview k is made and none beyond k + 2 has been started.
    seenAtUpload.forEach(([startedThen, compressedThen], k) => {
      expect(compressedThen).toBeGreaterThanOrEqual(k + 1);
      expect(startedThen).toBeLessThanOrEqual(k + 3);
    });
  });
});
