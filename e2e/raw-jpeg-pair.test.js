// A RAW+JPEG pair in the real app: one photo in the list marked "RAW+JPEG",
// rated once with a key (both files take the rating), and exported as both
// files, or as its RAW alone when the preferences say so; with pairs shown
// as two photos the list holds each file.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { appendFileSync, mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { PREFERENCES, importPickedFolder, invoke, openPreferences, sleep, startPicking, stop, tempFolder, until, waitForText } from './harness.js';
import { screenForTheseTests } from './screen.js';

/** IMG_1.CR2 beside IMG_1.JPG (one photo), and IMG_2.JPG alone. */
function writeShoot(dir) {
  for (const name of ['IMG_1.JPG', 'IMG_2.JPG']) {
    const made = spawnSync('convert', ['-size', '64x48', 'xc:teal', join(dir, name)]);
    assert.equal(made.status, 0, `convert failed: ${made.stderr}`);
  }
  writeFileSync(join(dir, 'IMG_1.CR2'), 'raw data of the camera');
}

const xvfb = screenForTheseTests();

describe('a RAW+JPEG pair', () => {
  const home = tempFolder();
  const photos = join(home.path, 'shoot');
  const picks = join(home.path, 'picks.txt');
  let app;
  let folderId;

  before(async () => {
    app = await startPicking({ display: xvfb.display, home, photos, picks, fill: writeShoot });
  });
  after(async () => {
    if (app) await stop(app);
    home.remove();
  });

  it('is one photo marked RAW+JPEG, rated once for both files and exported as two files', async () => {
    const { page } = app;
    folderId = await importPickedFolder(app);
    await waitForText(page, '[data-testid="workspace-position"]', '1 / 2');
    await page.waitForSelector('[data-testid="pair-mark"]');
    assert.equal(await page.$$eval('[data-testid="filmstrip-cell"]', (cells) => cells.length), 2);

    const listed = await invoke(app, 'get_assets_window', { folderId, filter: 'all', offset: 0, limit: 100 });
    assert.equal(listed.ok, true, JSON.stringify(listed));
    const pair = listed.value[0];
    assert.deepEqual([pair.fileName, pair.pairedExtension], ['IMG_1.JPG', 'CR2']);

    await page.keyboard.press('Digit1');
    await sleep(1500);
    for (const assetId of [pair.id, pair.pairedAssetId]) {
      const file = await invoke(app, 'get_asset_detail', { assetId });
      assert.equal(file.value.ratingTag, 'keep', JSON.stringify(file));
    }

    const target = join(home.path, 'keeps');
    mkdirSync(target);
    appendFileSync(picks, `${target}\n`);
    await page.click('[data-testid="export-keeps"]');
    await page.waitForFunction(() => document.body.textContent.includes('Export complete: 2 files'), { timeout: 30_000 });
    assert.deepEqual(readdirSync(target).sort(), ['IMG_1.CR2', 'IMG_1.JPG']);
  });

  it('exports the RAW alone once the preferences say "RAW only"', async () => {
    const { page } = app;
    await openPreferences(page, 'Culling Behavior');
    await page.select('#preferences-pair-export', 'raw');
    await until(async () => (await invoke(app, 'load_preferences', {})).value?.pair_export === 'raw', 'the choice is stored');
    await page.keyboard.press('Escape');
    await page.waitForSelector(PREFERENCES, { hidden: true });

    const target = join(home.path, 'keeps-raw');
    mkdirSync(target);
    appendFileSync(picks, `${target}\n`);
    await page.click('[data-testid="export-keeps"]');
    await page.waitForFunction(() => document.body.textContent.includes('Export complete: 1 file'), { timeout: 30_000 });
    assert.deepEqual(readdirSync(target), ['IMG_1.CR2']);
  });

  it('lists both files as photos of their own once pairs are no longer shown as one', async () => {
    const { page } = app;
    await openPreferences(page, 'Culling Behavior');
    await page.click('#preferences-pairs-as-one');
    // The rating stepped on to IMG_2.JPG, which stays on screen, now after both files of IMG_1.
    await waitForText(page, '[data-testid="workspace-position"]', '3 / 3');
    await page.click('#preferences-pairs-as-one');
    await waitForText(page, '[data-testid="workspace-position"]', '2 / 2');
    await page.keyboard.press('Escape');
  });
});
