import { describe, expect, it } from 'vitest';
import { fakeFetch } from '../testing/fakeFetch';
import { proofingApi } from './projects';
import { createProofingClient } from './request';
import { createTokenKeeper } from './tokens';

function api(body: unknown = {}) {
  const service = fakeFetch(() => ({ status: 200, body }));
  const keeper = createTokenKeeper({
    getAccessToken: async () => ({ accessToken: 't', expiresAt: Date.now() + 3_600_000 }),
    refreshAccessToken: async () => ({ accessToken: 't', expiresAt: Date.now() + 3_600_000 }),
  });
  const client = createProofingClient({ baseUrl: () => 'http://127.0.0.1:4000', tokens: keeper, language: () => 'en', fetch: service.fetch });
  return { requests: proofingApi(client), seen: service.seen };
}

describe('the desktop requests', () => {
  it('encode their path parameters', async () => {
    const { requests, seen } = api({ project: null, selection: { photos: [] }, code: 'X' });
    await requests.findFolderProject('a b/c?d&e');
    await requests.getSelection('p/1');
    await requests.createAccessCode('p 2');
    await requests.updateProject('p#3', { name: 'n', selectionLimit: 1, sourceFolderPath: '/x', sourceFolderId: 'f' });
    expect(seen.map((request) => `${request.method} ${request.url}`)).toEqual([
      'GET http://127.0.0.1:4000/api/desktop/projects?folderId=a%20b%2Fc%3Fd%26e',
      'GET http://127.0.0.1:4000/api/desktop/projects/p%2F1/selection',
      'POST http://127.0.0.1:4000/api/desktop/projects/p%202/access-code',
      'PATCH http://127.0.0.1:4000/api/desktop/projects/p%233',
    ]);
  });

  it('read the fields of the answer, with no project and no list when they are missing', async () => {
    expect(await api({}).requests.findFolderProject('f')).toBeNull();
    expect(await api({}).requests.listProjects()).toEqual([]);
    expect(await api({ projects: [{ id: 'p' }] }).requests.listProjects()).toEqual([{ id: 'p' }]);
  });

  it('upload a photo as a form with the file and its original name', async () => {
    const { requests, seen } = api();
    await requests.uploadPhoto('p1', new Blob([new Uint8Array([0xff, 0xd8])], { type: 'image/jpeg' }), 'DSC_0001.jpg');
    const form = seen[0]!.body as FormData;
    expect(seen[0]!.url).toBe('http://127.0.0.1:4000/api/desktop/projects/p1/photos');
    expect(form.get('originalFileName')).toBe('DSC_0001.jpg');
    expect((form.get('file') as File).name).toBe('DSC_0001.jpg');
  });
});
