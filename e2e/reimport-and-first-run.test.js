// A first run and a folder imported again, in the real app: the empty
// viewer's button imports through the (scripted) folder picker; importing
// the same folder after files came and went opens the one entry, rescanned,
// with the ratings kept; and a restart keeps the theme, the info panel's pin
// and the dock's state.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { appendFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { invoke, sleep, start, startPicking, stop, tempFolder, waitForText } from './harness.js';
import { screenForTheseTests } from './screen.js';

const DOCK = '[data-testid="library-dock"]';
const POSITION = '[data-testid="workspace-position"]';

const xvfb = screenForTheseTests();

/** Writes a small real JPEG of one colour. */
function writeJpeg(file, colour) {
  const made = spawnSync('convert', ['-size', '64x48', `xc:${colour}`, file]);
  assert.equal(made.status, 0, `convert failed: ${made.stderr}`);
}

async function folderAssets(app, folderId) {
  const answer = await invoke(app, 'get_assets_window', { folderId, filter: 'all', offset: 0, limit: 100 });
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value;
}

const pressed = (page, selector) => page.$eval(selector, (element) => element.getAttribute('aria-pressed'));

describe('a first run and a folder imported again', () => {
  const home = tempFolder();
  const photos = join(home.path, 'shoot');
  const picks = join(home.path, 'picks.txt');
  let app;
  let folderId;

  before(async () => {
    const fill = (dir) => {
      writeJpeg(join(dir, 'a.jpg'), 'red');
      writeJpeg(join(dir, 'b.jpg'), 'green');
      writeJpeg(join(dir, 'c.jpg'), 'blue');
    };
    app = await startPicking({ display: xvfb.display, home, photos, picks, fill });
  });
  after(async () => {
    if (app) await stop(app);
    home.remove();
  });

  it('hints at the hidden top bar and imports from the empty viewer’s button', async () => {
    const { page } = app;
    await page.waitForSelector('[data-testid="top-bar-hint"]', { visible: true });
    assert.equal(await page.$eval(`${DOCK} [data-testid="dock-import"]`, (button) => button.textContent), 'Import');
    await page.click('[data-testid="first-run-import"]');
    await waitForText(page, POSITION, '1 / 3');
    const folders = (await invoke(app, 'list_folders', {})).value;
    assert.deepEqual(
      folders.map((folder) => [folder.rootPath, folder.totalCount]),
      [[photos, 3]],
    );
    folderId = folders[0].id;
  });

  it('imports the changed folder again as the one entry: new file in, deleted one kept as missing, ratings kept, all photos shown', async () => {
    const { page } = app;
    const byName = Object.fromEntries((await folderAssets(app, folderId)).map((asset) => [asset.fileName, asset.id]));
    for (const [name, rating] of [['a.jpg', 'keep'], ['b.jpg', 'reject'], ['c.jpg', 'maybe']])
      assert.equal((await invoke(app, 'set_asset_rating', { assetId: byName[name], ratingTag: rating })).ok, true);
    await page.click('[data-testid="filter-keep"]');
    await waitForText(page, POSITION, '1 / 1');

    rmSync(join(photos, 'b.jpg'));
    writeJpeg(join(photos, 'd.jpg'), 'orange');
    appendFileSync(picks, `${photos}\n`);
    await page.click(`${DOCK} [data-testid="dock-import"]`);
    await waitForText(page, POSITION, '1 / 4');
    assert.equal(await pressed(page, '[data-testid="filter-all"]'), 'true');

    const folders = (await invoke(app, 'list_folders', {})).value;
    assert.deepEqual(
      folders.map((folder) => [folder.id, folder.totalCount, folder.processedCount]),
      [[folderId, 4, 3]],
    );
    const assets = await folderAssets(app, folderId);
    assert.deepEqual(assets.map((asset) => `${asset.fileName}:${asset.ratingTag}:${asset.fileState}`).sort(), [
      'a.jpg:keep:present',
      'b.jpg:reject:missing',
      'c.jpg:maybe:present',
      'd.jpg:none:present',
    ]);
    assert.equal(assets.find((asset) => asset.fileName === 'a.jpg').id, byName['a.jpg']);
    assert.deepEqual((await invoke(app, 'count_missing_assets', { folderId })).value, { missing: 1 });
  });

  it('keeps the theme, the info panel’s pin and the expanded dock across a restart', async () => {
    let { page } = app;
    await page.mouse.move(400, 1);
    await page.waitForSelector('[data-testid="top-menu-bar"][data-visible="true"]');
    await page.waitForSelector('[data-testid="top-bar-hint"]', { hidden: true });
    await page.click('[data-testid="theme-button"]');
    const theme = await page.$eval('[data-testid="theme-button"]', (button) => button.dataset.theme);
    await page.mouse.move(400, 400);
    // The top bar covers the dock's top button until it has hidden again.
    await page.waitForSelector('[data-testid="top-menu-bar"][data-visible="false"]');
    // It slides away over 300 ms; a click before it has left lands on it.
    await page.waitForFunction(() => document.querySelector('[data-testid="top-menu-bar"]').getBoundingClientRect().bottom < 1);
    await page.click(`${DOCK} button[aria-label="Expand Folders"]`);
    await page.waitForSelector(`${DOCK}[data-expanded="true"]`);
    // The dock shows where the folder is.
    assert.equal(await page.$eval(`${DOCK} [data-folder-id]`, (row) => row.title), photos);
    await page.evaluate(() => document.activeElement?.blur());
    await page.keyboard.press('KeyI');
    await page.waitForSelector('[data-testid="info-panel"][data-shown="true"]');

    await sleep(1500);
    await stop(app);
    app = await start({ display: xvfb.display, dataHome: home.path, env: { LOUPEWISE_TEST_FOLDER_PICKS: picks } });
    page = app.page;
    await page.waitForSelector('[data-testid="main-layout"]', { timeout: 30_000 });
    await page.waitForSelector(`${DOCK}[data-expanded="true"]`, { timeout: 15_000 });
    await page.waitForSelector('[data-testid="info-panel"][data-shown="true"]', { timeout: 15_000 });
    await page.waitForFunction((want) => document.querySelector('[data-testid="theme-button"]')?.dataset.theme === want, {}, theme);
    assert.equal(await page.$('[data-testid="top-bar-hint"]'), null);
  });
});
