// Ratings still waiting in the page's queue when the app closes are written
// before the process ends, whether the app is terminated or its window is
// closed: the shell announces the closing to the page, whose rating queue
// writes them and then says it is ready. A page that never says so does not
// keep the app from closing.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { EXIT_LINES, exited, invoke, logLines, start, stop, tempFolder } from './harness.js';
import { screenForTheseTests } from './screen.js';
import { writePng } from './png.js';

const POSITION = '[data-testid="workspace-position"]';

const xvfb = screenForTheseTests();

/** The stored rating tags of the folder's photos, by file name. */
async function storedRatings(app, folderId) {
  const answer = await invoke(app, 'get_assets_window', { folderId, filter: 'all', offset: 0, limit: 100 });
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return Object.fromEntries(answer.value.map((asset) => [asset.fileName, asset.ratingTag]));
}

/** Starts the app on `home` and waits until a photo of the restored folder is on screen. */
async function startOnPhoto(home) {
  const app = await start({ display: xvfb.display, dataHome: home });
  await app.page.waitForFunction((selector) => /^\d+ \/ 3$/.test(document.querySelector(selector)?.textContent ?? ''), { timeout: 30_000 }, POSITION);
  return app;
}

/** Ends the app the way `how` says and resolves with its exit code. */
async function close(app, how) {
  if (how === 'terminated') return stop(app);
  // Not awaited: the page may be gone before its answer comes back.
  await app.page.evaluate(() => void window.loupewise.services.window.close());
  const code = await exited(app.child);
  app.browser?.disconnect();
  return code;
}

describe('ratings queued when the app closes', () => {
  const home = tempFolder();
  let folderId;

  before(async () => {
    const photos = join(home.path, 'shoot');
    mkdirSync(photos);
    for (const name of ['a', 'b', 'c']) writePng(join(photos, `${name}.png`), 32, 24);
    const app = await start({ display: xvfb.display, dataHome: home.path });
    try {
      const folder = await invoke(app, 'import_library_folder', { path: photos });
      assert.equal(folder.ok, true, JSON.stringify(folder));
      folderId = folder.value.id;
      assert.equal((await invoke(app, 'start_folder_scan', { folderId })).ok, true);
      await app.page.waitForFunction((selector) => document.querySelector(selector)?.textContent === '1 / 3', { timeout: 30_000 }, POSITION);
    } finally {
      await stop(app);
    }
  });
  after(() => home.remove());

  for (const [how, key, tag] of [
    ['terminated', 'Digit1', 'keep'],
    ['closed from the page', 'KeyX', 'reject'],
  ]) {
    it(`are written when the app is ${how} right after the key press`, async () => {
      let app = await startOnPhoto(home.path);
      const before = Object.values(await storedRatings(app, folderId)).filter((t) => t === tag).length;
      await app.page.keyboard.press(key);
      assert.equal(await close(app, how), 0);
      assert.deepEqual(logLines(app.stdout).slice(-2), EXIT_LINES);

      app = await startOnPhoto(home.path);
      try {
        const after = Object.values(await storedRatings(app, folderId)).filter((t) => t === tag).length;
        assert.equal(after, before + 1, `one more photo rated ${tag}`);
      } finally {
        await stop(app);
      }
    });
  }

  for (const [page, hold] of [
    ['has a closing write that never settles', () => void window.loupewise.services.window.onClosing(() => new Promise(() => {}))],
    ['hangs', () => void setTimeout(() => { for (;;); }, 0)],
  ]) {
    it(`still closes when the page ${page}`, async () => {
      const app = await startOnPhoto(home.path);
      await app.page.evaluate(hold);
      assert.equal(await stop(app), 0);
      assert.deepEqual(logLines(app.stdout).slice(-2), EXIT_LINES);
    });
  }
});
