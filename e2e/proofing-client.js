// The steps the proofing end-to-end tests share: camera files to publish,
// requests to the service as the client or the photographer, signing the
// app in and reading a field of the page.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { invoke, service, sleep, waitForText } from './harness.js';
import { waitForServiceAccount } from './proofing-service.js';

/**
 * Writes `count` camera files DSC_0001.NEF… into `folder`: each is a
 * 3000×2000 JPEG of varied content, which the preview search finds as the
 * file's embedded preview (too large to upload as it is).
 */
export function writeRawFiles(folder, count) {
  mkdirSync(folder, { recursive: true });
  for (let n = 1; n <= count; n += 1) {
    const file = join(folder, `DSC_${String(n).padStart(4, '0')}.NEF`);
    const made = spawnSync('convert', ['-seed', String(n), '-size', '3000x2000', 'plasma:fractal', '-quality', '92', `jpg:${file}`]);
    assert.equal(made.status, 0, `convert failed: ${made.stderr}`);
  }
}

/** Sends a JSON request to the service; resolves with { status, body, headers }. */
export async function request(base, method, path, { json, token, cookie } = {}) {
  const headers = { Origin: base };
  if (json !== undefined) headers['Content-Type'] = 'application/json';
  if (token) headers.Authorization = `Bearer ${token}`;
  if (cookie) headers.Cookie = cookie;
  const response = await fetch(base + path, { method, headers, body: json === undefined ? undefined : JSON.stringify(json) });
  const text = await response.text();
  return { status: response.status, body: text ? JSON.parse(text) : {}, headers: response.headers };
}

/** Points the app at the service and signs in through the shell. */
export async function signInThroughShell(app, baseUrl, email, password) {
  const saved = await service(app, 'proofing.setBaseUrl', baseUrl);
  assert.equal(saved.ok, true, JSON.stringify(saved));
  await waitForServiceAccount(app, baseUrl);
  const signedIn = await service(app, 'proofing.signIn', email, password);
  assert.equal(signedIn.ok, true, JSON.stringify(signedIn));
}

export const inputValue = (page, testId) => page.$eval(`[data-testid="${testId}"]`, (input) => input.value);

/**
 * Adds the folder the folder picker answers to the library, scans its
 * `count` photos and keeps every one once its preview is cached. Resolves
 * with the folder's id.
 */
export async function scanAndKeepAll(app, count) {
  const picked = await invoke(app, 'select_library_folder', {});
  assert.equal(picked.ok, true, JSON.stringify(picked));
  const folderId = picked.value.id;
  assert.equal((await invoke(app, 'start_folder_scan', { folderId })).ok, true);
  await waitForText(app.page, '[data-testid="workspace-position"]', `1 / ${count}`);
  for (let ready = false; !ready; await sleep(200)) {
    const listed = await invoke(app, 'get_assets_window', { folderId, filter: 'all', offset: 0, limit: 100 });
    ready = listed.ok && listed.value.length === count && listed.value.every((asset) => asset.previewCachePath);
    if (ready) for (const asset of listed.value) await invoke(app, 'set_asset_rating', { assetId: asset.id, ratingTag: 'keep' });
  }
  return folderId;
}

/** Opens the gallery `slug` with `code` as a client (named `name` when given); resolves with the session cookie. */
export async function unlockAsClient(base, slug, code, name) {
  const json = name === undefined ? { code } : { code, name };
  const unlocked = await request(base, 'POST', `/api/client/projects/${slug}/unlock`, { json });
  assert.equal(unlocked.status, 200, JSON.stringify(unlocked.body));
  return unlocked.headers.get('set-cookie').split(';')[0];
}
