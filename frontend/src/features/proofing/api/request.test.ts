import { afterEach, describe, expect, it, vi } from 'vitest';
import { changeLanguage } from '../../../i18n/setup';
import { scriptedFetch, type Answer } from '../testing/fakeFetch';
import { createProofingClient } from './request';
import { createTokenKeeper, type AccessToken, type ProofingAccount } from './tokens';

const NOW = 1_800_000_000_000;
const fresh = (accessToken: string): AccessToken => ({ accessToken, expiresAt: NOW + 15 * 60_000 });

/** An account holding `current` whose refreshes hand out "fresh-1", "fresh-2", … */
function account(current: AccessToken | null = fresh('tok'), refresh?: () => Promise<AccessToken>) {
  let refreshes = 0;
  const holder: ProofingAccount & { refreshes(): number } = {
    getAccessToken: async () => current,
    refreshAccessToken: vi.fn(async () => {
      refreshes += 1;
      if (refresh) return refresh();
      current = fresh(`fresh-${refreshes}`);
      return current;
    }),
    refreshes: () => refreshes,
  };
  return holder;
}

function client(answers: Answer[], holder = account(), base = 'https://proof.example/') {
  const service = scriptedFetch(...answers);
  const proofing = createProofingClient({
    baseUrl: () => base,
    tokens: createTokenKeeper(holder, () => NOW),
    language: () => 'en-GB',
    fetch: service.fetch,
  });
  return { proofing, seen: service.seen, holder };
}

afterEach(async () => {
  await changeLanguage('en');
});

describe('what a request carries', () => {
  it('goes to the base URL without its trailing "/" with the bearer token and language headers', async () => {
    const { proofing, seen } = client([{ status: 200, body: { projects: [] } }]);
    await expect(proofing.send({ method: 'GET', path: '/api/desktop/projects' })).resolves.toEqual({ projects: [] });
    expect(seen[0]).toMatchObject({
      url: 'https://proof.example/api/desktop/projects',
      method: 'GET',
      headers: { Authorization: 'Bearer tok', 'Accept-Language': 'en', 'X-Locale': 'en' },
    });
    expect(seen[0]!.headers).not.toHaveProperty('Content-Type');
  });

  it.each([
    ['zh-CN', 'zh'],
    ['zh', 'zh'],
    ['en', 'en'],
    ['de', 'en'],
  ])('asks for "%s" as %s', async (language, locale) => {
    const service = scriptedFetch({ status: 200, body: {} });
    const proofing = createProofingClient({
      baseUrl: () => 'http://127.0.0.1:8080',
      tokens: createTokenKeeper(account(), () => NOW),
      language: () => language,
      fetch: service.fetch,
    });
    await proofing.send({ method: 'GET', path: '/x' });
    expect(service.seen[0]!.headers).toMatchObject({ 'Accept-Language': locale, 'X-Locale': locale });
  });

  it('sends a JSON body with its type, and a form without one', async () => {
    const { proofing, seen } = client([{ status: 200, body: {} }]);
    await proofing.send({ method: 'POST', path: '/p', json: { name: 'Wedding', selectionLimit: 3 } });
    const form = new FormData();
    form.append('originalFileName', 'a.jpg');
    await proofing.send({ method: 'POST', path: '/p', form });
    expect(seen[0]).toMatchObject({ headers: { 'Content-Type': 'application/json' }, body: '{"name":"Wedding","selectionLimit":3}' });
    expect(seen[1]!.headers).not.toHaveProperty('Content-Type');
    expect(seen[1]!.body).toBe(form);
  });

  it('reads an empty answer as an empty object', async () => {
    const { proofing } = client([{ status: 204 }]);
    await expect(proofing.send({ method: 'DELETE', path: '/x' })).resolves.toEqual({});
  });
});

describe('failures', () => {
  it.each<[string, Answer, string]>([
    ['the error text of the body', { status: 404, body: { error: 'Project not found' } }, 'Project not found'],
    ['the status when the body has no error text', { status: 500, body: { message: 'boom' } }, 'Request failed (500)'],
    ['the status when the body is not JSON', { status: 502, text: '<html>Bad gateway</html>' }, 'Request failed (502)'],
    ['the status when the error is not a text', { status: 400, body: { error: { code: 1 } } }, 'Request failed (400)'],
  ])('a failed answer fails with %s', async (_case, answer, message) => {
    const { proofing } = client([answer]);
    await expect(proofing.send({ method: 'GET', path: '/x' })).rejects.toMatchObject({ message, status: answer instanceof Error ? undefined : answer.status });
  });

  it('a request that cannot be sent names the base URL and ends with the detail', async () => {
    const { proofing } = client([new TypeError('fetch failed')], account(), 'http://127.0.0.1:9/');
    const failure = proofing.send({ method: 'GET', path: '/x' });
    await expect(failure).rejects.toThrow(/^Could not connect to the proofing service at http:\/\/127\.0\.0\.1:9\. .*Details: fetch failed$/);
  });

  it('says so in Chinese when the interface is Chinese', async () => {
    await changeLanguage('zh');
    const { proofing } = client([{ status: 503, text: '' }]);
    await expect(proofing.send({ method: 'GET', path: '/x' })).rejects.toThrow('请求失败（503）');
  });
});

describe('a 401 answer', () => {
  it('is retried once with a refreshed token; a second 401 fails with its error text', async () => {
    const { proofing, seen, holder } = client([{ status: 401, body: { error: 'expired' } }]);
    await expect(proofing.send({ method: 'GET', path: '/x' })).rejects.toMatchObject({ message: 'expired', status: 401 });
    expect(seen.map((request) => request.headers.Authorization)).toEqual(['Bearer tok', 'Bearer fresh-1']);
    expect(holder.refreshes()).toBe(1);
  });

  it('succeeds when the retry does', async () => {
    const { proofing, seen } = client([{ status: 401, body: { error: 'Access token expired' } }, { status: 200, body: { project: null } }]);
    await expect(proofing.send({ method: 'GET', path: '/x', json: { a: 1 } })).resolves.toEqual({ project: null });
    expect(seen[1]).toMatchObject({ method: 'GET', body: '{"a":1}', headers: { Authorization: 'Bearer fresh-1' } });
  });

  it.each<[string, Answer, number]>([
    ['an object without an error text is not retried', { status: 401, body: { reason: 'x' } }, 1],
    ['an unreadable body (an empty object) is not retried', { status: 401, text: 'nope' }, 1],
    ['a body that is not an object is retried', { status: 401, body: ['expired'] }, 2],
  ])('%s', async (_case, answer, sent) => {
    const { proofing, seen } = client([answer]);
    await expect(proofing.send({ method: 'GET', path: '/x' })).rejects.toThrow('Request failed (401)');
    expect(seen).toHaveLength(sent);
  });

  it('that a refresh cannot cure because the sign-in is over fails with "Not signed in"', async () => {
    const holder = account(fresh('tok'), () => Promise.reject(Object.assign(new Error('Invalid refresh token'), { status: 401 })));
    const { proofing, seen } = client([{ status: 401, body: { error: 'Invalid access token' } }], holder);
    await expect(proofing.send({ method: 'GET', path: '/x' })).rejects.toThrow('Not signed in');
    expect(seen).toHaveLength(1);
  });
});
