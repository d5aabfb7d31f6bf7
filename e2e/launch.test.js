// The app started from the command line, as the file manager and the
// desktop entry start it: `loupewise FOLDER` opens that folder with its
// photos, a later `loupewise OTHER` hands OTHER to the running window, and a
// path that is no folder is refused in a message box. The two states are
// also the screenshots of the app's AppStream metainfo, written to
// build/debug/metainfo-screenshots/.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, it } from 'node:test';
import { appBinary, exited, invoke, launch, start, stop, tempFolder } from './harness.js';
import { screenForTheseTests } from './screen.js';

const SCREENSHOTS = resolve(dirname(fileURLToPath(import.meta.url)), '../build/debug/metainfo-screenshots');
const GRADIENTS = ['#f6d365-#fda085', '#84fab0-#8fd3f4', '#a1c4fd-#c2e9fb', '#fbc2eb-#a6c1ee', '#d4fc79-#96e6a1'];

const xvfb = screenForTheseTests();

/** Writes `count` real JPEGs (1200×800 gradients) into a new folder `dir`. */
function writePhotos(dir, count) {
  mkdirSync(dir);
  for (let i = 0; i < count; i++) {
    const file = join(dir, `IMG_${1001 + i}.jpg`);
    const made = spawnSync('convert', ['-size', '1200x800', `gradient:${GRADIENTS[i % GRADIENTS.length]}`, file]);
    assert.equal(made.status, 0, `convert failed: ${made.stderr}`);
  }
}

const text = (page, selector) => page.$eval(selector, (element) => element.textContent);

/**
 * Waits until the workspace shows `folder` at its first photo of `count`,
 * drawn; when it does not, the error says what the page shows instead.
 */
async function showsFolder(page, folder, count) {
  try {
    await page.waitForFunction(
      (folder, position) =>
        document.querySelector('[data-testid="workspace-folder"]')?.textContent === folder &&
        document.querySelector('[data-testid="workspace-position"]')?.textContent === position &&
        document.querySelector('[data-testid="viewer-image"]')?.naturalWidth > 0,
      { timeout: 30_000 },
      folder,
      `1 / ${count}`,
    );
  } catch (error) {
    const shown = await page
      .evaluate(() => {
        const image = document.querySelector('[data-testid="viewer-image"]');
        return {
          folder: document.querySelector('[data-testid="workspace-folder"]')?.textContent,
          position: document.querySelector('[data-testid="workspace-position"]')?.textContent,
          image: image && { src: image.src, complete: image.complete, width: image.naturalWidth },
          text: document.body.innerText.slice(0, 400),
        };
      })
      .catch((reason) => String(reason));
    throw new Error(`${error.message}; the page shows ${JSON.stringify(shown)}`);
  }
}

describe('loupewise FOLDER', () => {
  const home = tempFolder();
  const first = join(home.path, 'Wedding');
  const other = join(home.path, 'Portraits');
  const answers = join(home.path, 'answers.txt');
  const env = { LOUPEWISE_TEST_DIALOG_ANSWERS: answers };
  let app;

  before(async () => {
    writePhotos(first, 3);
    writePhotos(other, 5);
    writeFileSync(answers, '');
    mkdirSync(SCREENSHOTS, { recursive: true });
    app = await start({ display: xvfb.display, dataHome: home.path, env, args: [first] });
  });
  after(async () => {
    if (app) await stop(app);
    home.remove();
  });

  it('says its version and usage without a display', () => {
    const { DISPLAY, WAYLAND_DISPLAY, ...noDisplay } = process.env;
    const version = spawnSync(appBinary, ['--version'], { env: noDisplay, encoding: 'utf8' });
    assert.equal(version.status, 0, version.stderr);
    assert.match(version.stdout, /^loupewise \d+\.\d+\.\d+\n$/);
    const help = spawnSync(appBinary, ['--help'], { env: noDisplay, encoding: 'utf8' });
    assert.equal(help.status, 0, help.stderr);
    assert.match(help.stdout, /^Usage: loupewise \[FOLDER\.\.\.\]/);
  });

  it('opens the folder it was started with, with its photos', async () => {
    await showsFolder(app.page, 'Wedding', 3);
    const folders = await invoke(app, 'list_folders', {});
    assert.deepEqual(
      folders.value.map((folder) => [folder.displayName, folder.rootPath]),
      [['Wedding', first]],
    );
    await app.page.screenshot({ path: join(SCREENSHOTS, 'culling.png') });
  });

  it('hands a later launch folder to the running window, which opens it', async () => {
    const second = await launch({ display: xvfb.display, dataHome: home.path, env, args: [other] });
    assert.equal(await exited(second.child, 30_000), 0, second.stderr);
    await showsFolder(app.page, 'Portraits', 5);
    const folders = await invoke(app, 'list_folders', {});
    assert.deepEqual(folders.value.map((folder) => folder.displayName).sort(), ['Portraits', 'Wedding']);

    // The collapsed dock's first button expands it.
    await app.page.click('[data-testid="library-dock"][data-expanded="false"] button');
    await app.page.waitForSelector('[data-testid="library-dock"][data-expanded="true"]');
    await app.page.screenshot({ path: join(SCREENSHOTS, 'library.png') });
  });

  it('refuses a path that is no folder in a message box and changes nothing', async () => {
    const photo = join(first, 'IMG_1001.jpg');
    const third = await launch({ display: xvfb.display, dataHome: home.path, env, args: [photo] });
    assert.notEqual(await exited(third.child, 30_000), 0);
    const shown = readFileSync(`${answers}.shown`, 'utf8').trim().split('\n').map((line) => JSON.parse(line));
    assert.equal(shown.length, 1);
    assert.equal(shown[0].kind, 'message');
    assert.match(shown[0].message, new RegExp(`Cannot open “${photo}”: it is not a folder`));
    assert.equal(await text(app.page, '[data-testid="workspace-folder"]'), 'Portraits');
    const folders = await invoke(app, 'list_folders', {});
    assert.equal(folders.value.length, 2);
    assert.ok(existsSync(join(SCREENSHOTS, 'culling.png')) && existsSync(join(SCREENSHOTS, 'library.png')));
  });
});
