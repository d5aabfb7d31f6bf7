// Culling in the real app: a generated folder imported through the scripted
// folder picker, stepped with the arrow keys, rated with the keys (written
// in one batch), filtered to the keeps, and found again after a restart.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { invoke, sleep, start, startXvfb, stop, tempFolder } from './harness.js';

const COLOURS = ['red', 'green', 'blue', 'orange'];

/** Writes one small real JPEG per colour into `dir`: a.jpg, b.jpg, … */
function writePhotos(dir) {
  COLOURS.forEach((colour, i) => {
    const file = join(dir, `${String.fromCharCode(97 + i)}.jpg`);
    const made = spawnSync('convert', ['-size', '64x48', `xc:${colour}`, file]);
    assert.equal(made.status, 0, `convert failed: ${made.stderr}`);
  });
}

const text = (page, selector) => page.$eval(selector, (element) => element.textContent);

async function waitForText(page, selector, expected, timeout = 30_000) {
  await page.waitForFunction(
    (sel, want) => document.querySelector(sel)?.textContent === want,
    { timeout },
    selector,
    expected,
  );
}

async function ratings(app, folderId) {
  const answer = await invoke(app, 'get_assets_window', { folderId, filter: 'all', offset: 0, limit: 100 });
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value.map((asset) => `${asset.fileName}:${asset.ratingTag}`);
}

let xvfb;
before(async () => {
  xvfb = await startXvfb();
});
after(async () => {
  await xvfb?.stop();
});

describe('culling a folder', () => {
  const home = tempFolder();
  const photos = join(home.path, 'shoot');
  const picks = join(home.path, 'picks.txt');
  let app;
  let folderId;

  before(async () => {
    mkdirSync(photos);
    writePhotos(photos);
    writeFileSync(picks, `${photos}\n`);
    app = await start({ display: xvfb.display, dataHome: home.path, env: { LOUPEWISE_TEST_FOLDER_PICKS: picks } });
    await app.page.waitForSelector('[data-testid="main-layout"]', { timeout: 30_000 });
  });
  after(async () => {
    if (app) await stop(app);
    home.remove();
  });

  it('opens the imported folder on its first photo once the scan completes', async () => {
    const picked = await invoke(app, 'select_library_folder', {});
    assert.equal(picked.ok, true, JSON.stringify(picked));
    folderId = picked.value.id;
    assert.equal((await invoke(app, 'start_folder_scan', { folderId })).ok, true);
    await waitForText(app.page, '[data-testid="workspace-position"]', '1 / 4');
    assert.equal(await text(app.page, '[data-testid="workspace-folder"]'), 'shoot');
    await app.page.waitForSelector('[data-testid="viewer-image"]');
  });

  it('steps with the arrow keys and writes quick ratings together', async () => {
    const { page } = app;
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowLeft');
    await waitForText(page, '[data-testid="workspace-position"]', '2 / 4');
    // Keep b, keep c (auto-advance), reject d.
    await page.keyboard.press('Digit1');
    await page.keyboard.press('KeyF');
    await page.keyboard.press('KeyX');
    assert.equal(await text(page, '[data-testid="workspace-position"]'), '4 / 4');
    // Nothing is written while keys keep coming; all of it within about a second.
    assert.deepEqual(await ratings(app, folderId), ['a.jpg:none', 'b.jpg:none', 'c.jpg:none', 'd.jpg:none']);
    await sleep(1500);
    assert.deepEqual(await ratings(app, folderId), ['a.jpg:none', 'b.jpg:keep', 'c.jpg:keep', 'd.jpg:reject']);
  });

  it('filters to the keeps with their count', async () => {
    const { page } = app;
    await waitForText(page, '[data-testid="filter-keep"]', 'KEEP(2)');
    await page.click('[data-testid="filter-keep"]');
    await waitForText(page, '[data-testid="workspace-position"]', '1 / 2');
    await page.keyboard.press('ArrowRight');
    await waitForText(page, '[data-testid="workspace-position"]', '2 / 2');
    const cells = await page.$$eval('[data-testid="filmstrip-cell"]', (all) => all.length);
    assert.equal(cells, 2);
  });

  it('comes back to the same folder, filter and photo after a restart', async () => {
    await sleep(1500);
    await stop(app);
    app = await start({ display: xvfb.display, dataHome: home.path, env: { LOUPEWISE_TEST_FOLDER_PICKS: picks } });
    await waitForText(app.page, '[data-testid="workspace-position"]', '2 / 2');
    assert.equal(await app.page.$eval('[data-testid="filter-keep"]', (pill) => pill.getAttribute('aria-pressed')), 'true');
  });
});
