// Starts the real Loupewise app for end-to-end tests: under its own Xvfb
// display, with its own data directory (XDG_DATA_HOME) and the DevTools
// endpoint on a free loopback port, and connects puppeteer-core to its page.
// Everything started here is killed when the test process ends, whatever
// happens.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..');

/** The executable under test: $LOUPEWISE_BIN, or the debug build. */
export const appBinary = process.env.LOUPEWISE_BIN ?? join(repoRoot, 'build/debug/shell/loupewise');

const READY_TIMEOUT_MS = 90_000;
const EXIT_TIMEOUT_MS = 20_000;

const children = new Set();
function killChildren() {
  for (const child of children) child.kill('SIGKILL');
}
process.on('exit', killChildren);
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
  process.once(signal, () => {
    killChildren();
    process.exit(1);
  });
}

function track(child) {
  children.add(child);
  child.on('exit', () => children.delete(child));
  return child;
}

/** The two lines the app logs when it ends. */
export const EXIT_LINES = [
  '[loupewise_lib][INFO] Loupewise application exiting \u2014 performing cleanup',
  '[loupewise_lib][INFO] Cleanup complete',
];

/** The log lines of `stdout` without their date and time. */
export function logLines(stdout) {
  return stdout
    .split('\n')
    .filter(Boolean)
    .map((line) => line.replace(/^\[\d{4}-\d{2}-\d{2}\]\[\d{2}:\d{2}:\d{2}\]/, ''));
}

export function sleep(ms) {
  return new Promise((done) => setTimeout(done, ms));
}

/** Resolves when `child` has exited, with its exit code (or signal name); rejects after `ms`. */
export function exited(child, ms = EXIT_TIMEOUT_MS) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve(child.exitCode ?? child.signalCode);
  return new Promise((done, fail) => {
    const timer = setTimeout(() => fail(new Error(`process ${child.pid} did not exit within ${ms} ms`)), ms);
    child.once('exit', (code, signal) => {
      clearTimeout(timer);
      done(code ?? signal);
    });
  });
}

/** A fresh temporary folder, removed by the returned object's remove(). */
export function tempFolder(prefix = 'loupewise-e2e-') {
  const path = mkdtempSync(join(tmpdir(), prefix));
  return { path, remove: () => rmSync(path, { recursive: true, force: true }) };
}

/** A TCP port on 127.0.0.1 that was free a moment ago. */
export function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

/** Starts Xvfb on a display it picks itself; resolves with { display, stop }. */
export function startXvfb() {
  return new Promise((done, fail) => {
    const xvfb = track(
      spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'], {
        stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
      }),
    );
    let stderr = '';
    xvfb.stderr.on('data', (chunk) => (stderr += chunk));
    xvfb.once('error', fail);
    xvfb.once('exit', (code) => fail(new Error(`Xvfb ended (${code}) before it was ready: ${stderr}`)));
    let number = '';
    xvfb.stdio[3].on('data', (chunk) => {
      number += chunk;
      if (!number.includes('\n')) return;
      done({
        display: `:${number.trim()}`,
        stop: async () => {
          xvfb.kill('SIGTERM');
          await exited(xvfb).catch(() => xvfb.kill('SIGKILL'));
        },
      });
    });
  });
}

/**
 * Launches the app. Options: display (required), dataHome (XDG_DATA_HOME),
 * env (extra variables), args (its command line). Resolves at once with the
 * running process; use connect() to wait for its page.
 */
export async function launch({ display, dataHome, env = {}, args = [] }) {
  if (!existsSync(appBinary)) throw new Error(`The app is not built: ${appBinary} is missing (run scripts/build).`);
  const port = await freePort();
  const child = track(
    spawn(appBinary, args, {
      env: {
        ...process.env,
        DISPLAY: display,
        XDG_DATA_HOME: dataHome,
        QTWEBENGINE_DISABLE_SANDBOX: '1',
        QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu',
        QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
        ...env,
      },
      stdio: ['ignore', 'pipe', 'pipe'],
    }),
  );
  const app = { child, port, stdout: '', stderr: '', browser: null, page: null };
  child.stdout.on('data', (chunk) => (app.stdout += chunk));
  child.stderr.on('data', (chunk) => (app.stderr += chunk));
  return app;
}

async function devtoolsUp(port) {
  try {
    const response = await fetch(`http://127.0.0.1:${port}/json/version`);
    return response.ok;
  } catch {
    return false;
  }
}

/** Waits for the app's DevTools endpoint and its front-end page; sets app.browser and app.page. */
export async function connect(app) {
  const deadline = Date.now() + READY_TIMEOUT_MS;
  while (!(await devtoolsUp(app.port))) {
    if (app.child.exitCode !== null || app.child.signalCode !== null)
      throw new Error(`The app ended before its page was up:\n${app.stderr.slice(-2000)}`);
    if (Date.now() > deadline) throw new Error(`The app's DevTools endpoint never came up:\n${app.stderr.slice(-2000)}`);
    await sleep(200);
  }
  app.browser = await puppeteer.connect({
    browserURL: `http://127.0.0.1:${app.port}`,
    defaultViewport: null,
    protocolTimeout: 60_000,
  });
  while (!app.page) {
    const pages = await app.browser.pages();
    app.page = pages.find((page) => page.url().startsWith('app://')) ?? null;
    if (!app.page) {
      if (Date.now() > deadline) throw new Error('The app never showed its front end');
      await sleep(200);
    }
  }
  // The front end is up once its development hooks (window.loupewise) are.
  await app.page.waitForFunction(() => typeof window.loupewise === 'object', { timeout: READY_TIMEOUT_MS });
  return app;
}

/** Launches the app and waits for its page. */
export async function start(options) {
  const app = await launch(options);
  try {
    return await connect(app);
  } catch (error) {
    await stop(app);
    throw error;
  }
}

/**
 * Writes the photo folder `photos` with `fill`, makes it the answer of the
 * next scripted folder pick (the file `picks`) and starts the app on the
 * data home `home` with the extra variables `env`; resolves once the layout
 * shows.
 */
export async function startPicking({ display, home, photos, picks, fill, env = {} }) {
  mkdirSync(photos);
  fill(photos);
  writeFileSync(picks, `${photos}\n`);
  const app = await start({ display, dataHome: home.path, env: { ...env, LOUPEWISE_TEST_FOLDER_PICKS: picks } });
  await app.page.waitForSelector('[data-testid="main-layout"]', { timeout: 30_000 });
  return app;
}

/** The first `limit` photos of the folder `folderId` as the catalogue lists them under `filter` (all by default). */
export async function storedAssets(app, folderId, limit = 10, filter = 'all') {
  const answer = await invoke(app, 'get_assets_window', { folderId, filter, offset: 0, limit });
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value;
}

/**
 * Adds the folder the next scripted pick answers to the library of `app`,
 * scans it and waits until its first photo shows; resolves with the folder's id.
 */
export async function importPickedFolder(app) {
  const picked = await invoke(app, 'select_library_folder', {});
  assert.equal(picked.ok, true, JSON.stringify(picked));
  const folderId = picked.value.id;
  assert.equal((await invoke(app, 'start_folder_scan', { folderId })).ok, true);
  await app.page.waitForSelector('[data-testid="viewer-image"]', { timeout: 30_000 });
  return folderId;
}

/**
 * Ends the app the way a user or the system would (SIGTERM, which closes the
 * window), then kills it if it does not go. Resolves with its exit code.
 */
export async function stop(app) {
  if (app.browser) {
    app.browser.disconnect();
    app.browser = null;
  }
  if (app.child.exitCode !== null || app.child.signalCode !== null) return app.child.exitCode ?? app.child.signalCode;
  app.child.kill('SIGTERM');
  try {
    return await exited(app.child);
  } catch {
    app.child.kill('SIGKILL');
    return exited(app.child);
  }
}

/** Runs `command` through the page's bridge; resolves with { ok, value }. */
export function invoke(app, command, args) {
  return app.page.evaluate(
    (command, args) =>
      window.loupewise.invoke(command, args).then(
        (value) => ({ ok: true, value }),
        (value) => ({ ok: false, value: value instanceof Error ? `Error: ${value.message}` : value }),
      ),
    command,
    args,
  );
}

/** The page targets the app's DevTools endpoint lists (one per window). */
export async function pageTargets(app) {
  const response = await fetch(`http://127.0.0.1:${app.port}/json/list`);
  return (await response.json()).filter((target) => target.type === 'page');
}

/**
 * Calls a desktop service of the page, `path` as "group.method"
 * ("clipboard.readText"), with `args`; resolves with { ok, value }, the
 * value being the answer (bytes as an array of numbers) or the error message.
 */
export function service(app, path, ...args) {
  return app.page.evaluate(
    (path, args) => {
      const [group, method] = path.split('.');
      return window.loupewise.services[group][method](...args).then(
        (value) => ({ ok: true, value: value instanceof Uint8Array ? Array.from(value) : value }),
        (error) => ({ ok: false, value: error instanceof Error ? error.message : String(error) }),
      );
    },
    path,
    args,
  );
}

/** Calls a shell service by name (the test entry points "test.*" among them); resolves with { ok, value }. */
export function callService(app, name, args = {}) {
  return app.page.evaluate(
    (name, args) =>
      window.loupewise.callService(name, args).then(
        (value) => ({ ok: true, value }),
        (error) => ({ ok: false, value: error instanceof Error ? error.message : String(error) }),
      ),
    name,
    args,
  );
}

/** Clicks the first element matching `selector` whose text is `text`, once it is not disabled. */
export async function clickText(page, selector, text) {
  const handle = await page.waitForFunction(
    (selector, text) =>
      [...document.querySelectorAll(selector)].find((element) => element.textContent.trim() === text && !element.disabled),
    { timeout: 15_000 },
    selector,
    text,
  );
  await handle.asElement().click();
}

/** Opens the task center from the top bar, which slides in while the pointer is at the window's top edge. */
export async function openTaskCenter(page) {
  await page.mouse.move(400, 1);
  await page.waitForFunction(() => document.querySelector('[data-testid="top-menu-bar"]')?.getBoundingClientRect().top === 0);
  await page.click('[data-testid="task-center-button"]');
  await page.waitForSelector('[data-testid="task-center"]', { visible: true });
}

/** Waits until the first element matching `selector` reads exactly `expected`, or, for a RegExp, a text it matches. */
export async function waitForText(page, selector, expected, timeout = 30_000) {
  await page.waitForFunction(
    (sel, want, isPattern) => {
      const text = document.querySelector(sel)?.textContent ?? null;
      return isPattern ? text !== null && new RegExp(want).test(text) : text === want;
    },
    { timeout },
    selector,
    expected instanceof RegExp ? expected.source : expected,
    expected instanceof RegExp,
  );
}

/** Polls `check` (which may return a promise) every `pauseMs` until it is true; fails naming `what` after `ms`. */
export async function until(check, what, ms = 20_000, pauseMs = 100) {
  const deadline = Date.now() + ms;
  while (!(await check())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting until ${what}`);
    await sleep(pauseMs);
  }
}

/** Polls `read` (which may return a promise) until its answer is JSON-equal to `expected`; fails with the last answer after `ms`. */
export async function untilEqual(read, expected, ms = 15_000) {
  const deadline = Date.now() + ms;
  let seen;
  while (Date.now() < deadline) {
    seen = await read();
    if (JSON.stringify(seen) === JSON.stringify(expected)) return;
    await sleep(50);
  }
  assert.deepEqual(seen, expected);
}

/** Presses the keys of `keys` down in order and lets them go in reverse, as a hand plays a chord (Control+Shift+KeyZ). */
export async function pressChord(page, keys) {
  for (const key of keys) await page.keyboard.down(key);
  for (const key of [...keys].reverse()) await page.keyboard.up(key);
}

/** Writes one small real JPEG (a `gradient` of ImageMagick) into `dir` under each of `names`. */
export function writeSampleCopies(dir, names, gradient) {
  const sample = `${dir}.sample.jpg`;
  const made = spawnSync('convert', ['-size', '64x48', `gradient:${gradient}`, sample]);
  assert.equal(made.status, 0, `convert failed: ${made.stderr}`);
  for (const name of names) copyFileSync(sample, join(dir, name));
}

/**
 * Writes one small real JPEG into `dir` for each of `photos`, with the
 * camera's Make and Model and the DateTimeOriginal ("2026:05:01 10:00:00")
 * written into its EXIF block by exiftool.
 */
export function writeCameraPhotos(dir, photos) {
  writeSampleCopies(dir, photos.map((photo) => photo.name), 'gray-white');
  for (const { name, make, model, taken } of photos) {
    const tagged = spawnSync('exiftool', ['-q', '-overwrite_original', `-Make=${make}`, `-Model=${model}`, `-DateTimeOriginal=${taken}`, join(dir, name)]);
    assert.equal(tagged.status, 0, `exiftool failed: ${tagged.stderr}`);
  }
}

/** The command palette's selector. */
export const PALETTE = '[data-testid="command-palette"]';

/** Opens the command palette with Ctrl+K, runs the first command matching `text` and waits for the palette to close. */
export async function runPaletteCommand(page, text) {
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyK');
  await page.keyboard.up('Control');
  await page.waitForSelector(`${PALETTE} input`, { visible: true });
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
  await page.waitForSelector(PALETTE, { hidden: true });
}

/** The preferences dialog's selector. */
export const PREFERENCES = '[data-testid="preferences-dialog"]';

/** Opens the preferences with Ctrl+, at the section whose navigation button reads `section`. */
export async function openPreferences(page, section) {
  await page.keyboard.down('Control');
  await page.keyboard.press('Comma');
  await page.keyboard.up('Control');
  await page.waitForSelector(PREFERENCES, { visible: true });
  await clickText(page, `${PREFERENCES} nav button`, section);
}
