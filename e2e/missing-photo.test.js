// A photo deleted while the app runs, in the real app: once the viewer
// cannot load its picture, the photo is marked missing at once (before any
// rescan) and the catalogue says so too.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { rmSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { invoke, startPicking, stop, tempFolder } from './harness.js';
import { screenForTheseTests } from './screen.js';

const POSITION = '[data-testid="workspace-position"]';
const COUNT = 12;

const xvfb = screenForTheseTests();

function writeJpeg(file, colour) {
  const made = spawnSync('convert', ['-size', '320x200', `xc:${colour}`, file]);
  assert.equal(made.status, 0, `convert failed: ${made.stderr}`);
}

const waitForText = (page, selector, expected) =>
  page.waitForFunction((sel, want) => document.querySelector(sel)?.textContent === want, { timeout: 30_000 }, selector, expected);

describe('a photo deleted while the app runs', () => {
  const home = tempFolder();
  const photos = join(home.path, 'shoot');
  const picks = join(home.path, 'picks.txt');
  const names = Array.from({ length: COUNT }, (_, i) => `IMG_${String(i + 1).padStart(2, '0')}.jpg`);
  let app;

  before(async () => {
    const fill = (dir) => names.forEach((name, i) => writeJpeg(join(dir, name), `rgb(${i * 20},100,150)`));
    app = await startPicking({ display: xvfb.display, home, photos, picks, fill });
  });
  after(async () => {
    if (app) await stop(app);
    home.remove();
  });

  it('shows missing as soon as its picture cannot be loaded, and the catalogue agrees', async () => {
    const { page } = app;
    await page.click('[data-testid="first-run-import"]');
    await waitForText(page, POSITION, `1 / ${COUNT}`);
    // The last photo lies beyond the pictures made ahead of the first.
    rmSync(join(photos, names[COUNT - 1]));
    await page.keyboard.press('End');
    await waitForText(page, POSITION, `${COUNT} / ${COUNT}`);
    await page.waitForSelector('[data-testid="file-state-badge"][data-file-state="missing"]', { timeout: 30_000 });

    const [folder] = (await invoke(app, 'list_folders', {})).value;
    const assets = (await invoke(app, 'get_assets_window', { folderId: folder.id, filter: 'all', offset: 0, limit: 100 })).value;
    const gone = assets.find((asset) => asset.fileName === names[COUNT - 1]);
    assert.equal(gone.fileState, 'missing');
  });
});
