// Starts the real loupewise-proofing for the page's browser tests: on a free
// loopback port with a temporary data folder and one user, and makes
// projects through the desktop API as the app does. Everything started here
// is killed when the test process ends, whatever happens.
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');

/** The service under test: $LOUPEWISE_PROOFING_BIN, or the debug build. */
export const serviceBinary =
  process.env.LOUPEWISE_PROOFING_BIN ?? join(repoRoot, 'build/debug/proofing/loupewise-proofing');

/** Where screenshots of each state go: $LOUPEWISE_SCREENSHOTS, or the debug build. */
export const screenshotDir =
  process.env.LOUPEWISE_SCREENSHOTS ?? join(repoRoot, 'build/debug/proofing-page-screenshots');

const EMAIL = 'ana@example.com';
const PASSWORD = 'correct horse battery';
const READY_TIMEOUT_MS = 20_000;

const children = new Set();
process.on('exit', () => {
  for (const child of children) child.kill('SIGKILL');
});
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
  process.once(signal, () => process.exit(1));
}

/** A JPEG of the given size made with ImageMagick: a gradient between two colours. */
export function makeJpeg(width, height, from, to) {
  return execFileSync('convert', ['-size', `${width}x${height}`, `gradient:${from}-${to}`, '-quality', '85', 'jpg:-'], {
    maxBuffer: 16 * 1024 * 1024,
  });
}

/** The running service: its origin and the desktop API signed in as its user. */
export async function startService() {
  if (!existsSync(serviceBinary)) throw new Error(`No service at ${serviceBinary}: build it first`);
  const dataDir = mkdtempSync(join(tmpdir(), 'loupewise-proofing-page-'));
  const added = spawnSync(serviceBinary, ['add-user', '--data-dir', dataDir, EMAIL], { input: `${PASSWORD}\n` });
  if (added.status !== 0) throw new Error(`add-user failed: ${added.stderr}`);

  const portFile = join(dataDir, 'port');
  const child = spawn(serviceBinary, ['serve', '--data-dir', dataDir, '--listen', '127.0.0.1:0', '--port-file', portFile], {
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  children.add(child);
  let log = '';
  child.stderr.on('data', (chunk) => (log += chunk));
  const exited = new Promise((done) => child.once('exit', done));

  const deadline = Date.now() + READY_TIMEOUT_MS;
  let port = 0;
  while (!port) {
    if (child.exitCode !== null) throw new Error(`The service stopped at start:\n${log}`);
    if (Date.now() > deadline) throw new Error(`The service did not start:\n${log}`);
    if (existsSync(portFile)) port = Number(readFileSync(portFile, 'utf8').trim()) || 0;
    if (!port) await sleep(50);
  }
  const origin = `http://127.0.0.1:${port}`;
  const service = { origin, dataDir, token: '', log: () => log };

  /** A desktop API request; answers the parsed body, throws on failure. */
  service.desktop = async (method, path, body) => {
    const headers = { Authorization: `Bearer ${service.token}` };
    let payload = body;
    if (body !== undefined && !(body instanceof FormData)) {
      headers['Content-Type'] = 'application/json';
      payload = JSON.stringify(body);
    }
    const answer = await fetch(origin + path, { method, headers, body: payload });
    const json = answer.status === 204 ? null : await answer.json();
    if (!answer.ok) throw new Error(`${method} ${path}: ${answer.status} ${JSON.stringify(json)}`);
    return json;
  };

  /**
   * A project with `photos` ([{name, width, height, from, to}]) uploaded and
   * an access code made; answers the project, its code and its photos (their
   * URLs as paths: the desktop's grants are not the page's).
   */
  service.makeProject = async (name, selectionLimit, photos) => {
    const { project } = await service.desktop('POST', '/api/desktop/projects', {
      name,
      selectionLimit,
      sourceFolderPath: '/photos/shoot',
      sourceFolderId: `folder-${name}`,
    });
    const uploaded = [];
    for (const p of photos) {
      const form = new FormData();
      form.append('file', new Blob([makeJpeg(p.width, p.height, p.from, p.to)], { type: 'image/jpeg' }), p.name);
      form.append('originalFileName', p.name);
      const { photo } = await service.desktop('POST', `/api/desktop/projects/${project.id}/photos`, form);
      const path = (url) => url.split('?')[0];
      uploaded.push({ ...photo, previewUrl: path(photo.previewUrl), thumbnailUrl: path(photo.thumbnailUrl) });
    }
    const { code } = await service.desktop('POST', `/api/desktop/projects/${project.id}/access-code`);
    return { ...project, code, photos: uploaded };
  };

  /** The selection the app reads back. */
  service.selection = async (projectId) =>
    (await service.desktop('GET', `/api/desktop/projects/${projectId}/selection`)).selection;

  /** Stops the service and removes its data folder. */
  service.stop = async () => {
    child.kill('SIGTERM');
    await Promise.race([exited, sleep(12_000).then(() => child.kill('SIGKILL'))]);
    children.delete(child);
    rmSync(dataDir, { recursive: true, force: true });
  };

  const session = await fetch(`${origin}/api/desktop/session`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: EMAIL, password: PASSWORD }),
  });
  if (!session.ok) throw new Error(`Sign-in failed: ${session.status}`);
  service.token = (await session.json()).accessToken;
  return service;
}
