// The app started from the command line, as the file manager and the
// desktop entry start it: `loupewise FOLDER` opens that folder with its
// photos, a later `loupewise OTHER` hands OTHER to the running window,
// `loupewise PHOTO…` opens the photos' folder at the first of them (→ then
// shows the others in the order given), and a path that is neither a folder
// nor a photo is refused in a message box. The two states are also the
// screenshots of the app's AppStream metainfo, written to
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
function showsFolder(page, folder, count) {
  return showsPhoto(page, folder, `1 / ${count}`);
}

/**
 * Waits until the workspace shows `folder` at `position` ("2 / 3"), drawn,
 * and, when given, the photo named `name` there.
 */
async function showsPhoto(page, folder, position, name) {
  try {
    await page.waitForFunction(
      (folder, position, name) => {
        const image = document.querySelector('[data-testid="viewer-image"]');
        return (
          document.querySelector('[data-testid="workspace-folder"]')?.textContent === folder &&
          document.querySelector('[data-testid="workspace-position"]')?.textContent === position &&
          image?.naturalWidth > 0 &&
          (name === null || image.alt === name)
        );
      },
      { timeout: 30_000 },
      folder,
      position,
      name ?? null,
    );
  } catch (error) {
    const shown = await page
      .evaluate(() => {
        const image = document.querySelector('[data-testid="viewer-image"]');
        return {
          folder: document.querySelector('[data-testid="workspace-folder"]')?.textContent,
          position: document.querySelector('[data-testid="workspace-position"]')?.textContent,
          image: image && { src: image.src, alt: image.alt, complete: image.complete, width: image.naturalWidth },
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
    assert.match(help.stdout, /^Usage: loupewise \[FOLDER \| PHOTO\.\.\.\]/);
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

  it('hands photos to the running window, which opens their folder at the first of them and the next after →', async () => {
    const photos = [join(other, 'IMG_1004.jpg'), join(first, 'IMG_1002.jpg')];
    const second = await launch({ display: xvfb.display, dataHome: home.path, env, args: photos });
    assert.equal(await exited(second.child, 30_000), 0, second.stderr);
    await showsPhoto(app.page, 'Portraits', '4 / 5', 'IMG_1004.jpg');
    const folders = await invoke(app, 'list_folders', {});
    assert.deepEqual(folders.value.map((folder) => folder.displayName).sort(), ['Portraits', 'Wedding']);

    // The second photo given, in its own folder; after it, → steps through that folder.
    await app.page.keyboard.press('ArrowRight');
    await showsPhoto(app.page, 'Wedding', '2 / 3', 'IMG_1002.jpg');
    await app.page.keyboard.press('ArrowRight');
    await showsPhoto(app.page, 'Wedding', '3 / 3', 'IMG_1003.jpg');
  });

  it('refuses a photo that is not there in a message box and changes nothing', async () => {
    const photo = join(first, 'IMG_9999.CR2');
    const third = await launch({ display: xvfb.display, dataHome: home.path, env, args: [photo] });
    assert.notEqual(await exited(third.child, 30_000), 0);
    const shown = readFileSync(`${answers}.shown`, 'utf8').trim().split('\n').map((line) => JSON.parse(line));
    assert.equal(shown.length, 1);
    assert.equal(shown[0].kind, 'message');
    assert.match(shown[0].message, new RegExp(`Cannot open “${photo}”: there is no such file or folder`));
    assert.equal(await text(app.page, '[data-testid="workspace-folder"]'), 'Wedding');
    const folders = await invoke(app, 'list_folders', {});
    assert.equal(folders.value.length, 2);
    assert.ok(existsSync(join(SCREENSHOTS, 'culling.png')) && existsSync(join(SCREENSHOTS, 'library.png')));
  });
});

/** The X window named `title` on `display`: its WM_CLASS and _NET_WM_STATE as xprop prints them. */
function windowProperties(display, title) {
  const tree = spawnSync('xwininfo', ['-root', '-tree', '-display', display], { encoding: 'utf8' });
  // The top-level window is the one with a class (Qt adds helper windows of the same name).
  const line = tree.stdout.split('\n').find((entry) => entry.includes(`"${title}": ("`));
  assert.ok(line, `no window "${title}" in ${tree.stdout}`);
  const id = line.trim().split(/\s+/)[0];
  return spawnSync('xprop', ['-display', display, '-id', id, 'WM_CLASS', '_NET_WM_STATE'], { encoding: 'utf8' }).stdout;
}

describe('loupewise PHOTO on a first start', () => {
  const home = tempFolder();
  const trip = join(home.path, 'Trip');
  let app;

  before(async () => {
    writePhotos(trip, 3);
    app = await start({ display: xvfb.display, dataHome: home.path, args: [join(trip, 'IMG_1002.jpg')] });
  });
  after(async () => {
    if (app) await stop(app);
    home.remove();
  });

  it('opens the photo’s folder and shows that photo, in a maximised window the desktop entry names', async () => {
    await showsPhoto(app.page, 'Trip', '2 / 3', 'IMG_1002.jpg');
    const properties = windowProperties(xvfb.display, 'Loupewise');
    assert.match(properties, /_NET_WM_STATE\(ATOM\) = .*_NET_WM_STATE_MAXIMIZED_VERT/);
    const [, wmClass] = properties.match(/WM_CLASS\(STRING\) = "[^"]*", "([^"]*)"/) ?? [];
    const entry = readFileSync(resolve(dirname(fileURLToPath(import.meta.url)), '../packaging/com.loupewise.app.desktop'), 'utf8');
    assert.equal(entry.match(/^StartupWMClass=(.*)$/m)?.[1], wmClass);
  });

  it('shows the first-start hint about the hidden top bar above the photo, not over it', async () => {
    const boxes = await app.page.evaluate(() =>
      ['top-bar-hint', 'workspace-folder', 'viewer-image'].map((id) => {
        const box = document.querySelector(`[data-testid="${id}"]`)?.getBoundingClientRect();
        return box && { top: box.top, bottom: box.bottom };
      }),
    );
    const [hint, bar, photo] = boxes;
    assert.ok(hint && bar && photo, JSON.stringify(boxes));
    assert.ok(hint.bottom <= bar.top && hint.bottom <= photo.top, JSON.stringify(boxes));
  });
});
