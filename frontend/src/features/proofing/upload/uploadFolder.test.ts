import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { UploadFolderResult, UploadProgressEvent } from '../../../records/proofing';
import { useTaskStore } from '../../../stores/tasks';
import { uploadFolder, type UploadDependencies } from './uploadFolder';

const RESULT: UploadFolderResult = {
  code: 'ABC234',
  slug: 's9',
  projectId: 'p9',
  uploaded: 2,
  uploadedNames: ['DSC_1.jpg', 'DSC_2.jpg'],
  alreadyOnline: 0,
  skipped: 0,
};
const REQUEST = { folderId: 'f1', projectName: 'Wedding', selectionLimit: 2, pending: 2 };

beforeEach(() => useTaskStore.setState({ tasks: [] }));

/** A back end whose upload emits `events` and then settles with `outcome`. */
function backend(events: UploadProgressEvent[], outcome: () => Promise<UploadFolderResult>) {
  const handlers = new Set<(event: UploadProgressEvent) => void>();
  const api = {
    onUploadProgress: vi.fn((handler: (event: UploadProgressEvent) => void) => {
      handlers.add(handler);
      return () => handlers.delete(handler);
    }),
    uploadFolder: vi.fn(async () => {
      for (const event of events) handlers.forEach((handler) => handler(event));
      return outcome();
    }),
  };
  const deps: UploadDependencies = { api, tasks: useTaskStore, now: () => 1_700_000_000_000 };
  return { deps, api, listening: () => handlers.size };
}

const task = () => useTaskStore.getState().tasks[0];

describe('uploading a folder', () => {
  it('follows the progress of its own folder only and completes the task', async () => {
    const { deps, api, listening } = backend(
      [
        { folder_id: 'f1', processed: 1, total: 2, current_file: 'DSC_1.NEF' },
        { folder_id: 'other', processed: 9, total: 9, current_file: 'X.NEF' },
      ],
      async () => RESULT,
    );
    await expect(uploadFolder(deps, REQUEST)).resolves.toEqual(RESULT);
    expect(api.uploadFolder).toHaveBeenCalledWith('f1', 'Wedding', 2);
    expect(task()).toMatchObject({ id: 'upload-f1-1700000000000', kind: 'upload', title: 'Wedding', status: 'completed', processed: 2, total: 2 });
    expect(listening()).toBe(0);
  });

  it.each([
    ['nothing to send', 'NO_PREVIEWS'],
    ['a refused request', 'Project not found'],
  ])('fails the task with the text of %s and rejects', async (_case, text) => {
    const { deps, listening } = backend([{ folder_id: 'f1', processed: 1, total: 3, current_file: 'a' }], () => Promise.reject(text));
    await expect(uploadFolder(deps, REQUEST)).rejects.toBe(text);
    expect(task()).toMatchObject({ status: 'failed', error: text, processed: 1, total: 3 });
    expect(listening()).toBe(0);
  });
});
