// The grid in the real app: G opens it, Shift+arrows select five photos,
// one keep rates all five in one batch, Enter opens the loupe on the photo
// on screen and Esc returns; after a restart the grid comes back at the
// same scroll position.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { invoke, sleep, start, startPicking, stop, storedAssets, tempFolder, until, untilEqual, writeSampleCopies } from './harness.js';
import { screenForTheseTests } from './screen.js';

const NAMES = Array.from({ length: 120 }, (_, at) => `IMG_${String(3000 + at)}.jpg`);

const xvfb = screenForTheseTests();

describe('the grid view', () => {
  const home = tempFolder();
  const photos = join(home.path, 'grid shoot');
  const picks = join(home.path, 'picks.txt');
  let app;
  let folderId;

  const view = () => app.page.$eval('[data-testid="quick-select-view"]', (element) => element.dataset.view);
  const selectedNames = () =>
    app.page.$$eval('[data-testid="grid-cell"][aria-selected="true"] [data-testid="grid-file-name"]', (cells) =>
      cells.map((cell) => cell.textContent),
    );
  const keeps = async () => {
    return (await storedAssets(app, folderId, 200, 'keep')).map((asset) => asset.fileName);
  };

  before(async () => {
    app = await startPicking({ display: xvfb.display, home, photos, picks, fill: (dir) => writeSampleCopies(dir, NAMES, 'olive-white') });
    const picked = await invoke(app, 'select_library_folder', {});
    assert.equal(picked.ok, true, JSON.stringify(picked));
    folderId = picked.value.id;
    assert.equal((await invoke(app, 'start_folder_scan', { folderId })).ok, true);
    await app.page.waitForSelector('[data-testid="viewer-image"]', { timeout: 30_000 });
  });
  after(async () => {
    if (app) await stop(app);
    home.remove();
  });

  it('opens with G and draws only the cells in view', async () => {
    await app.page.keyboard.press('KeyG');
    await app.page.waitForSelector('[data-testid="grid-cell"]');
    assert.equal(await view(), 'grid');
    const drawn = await app.page.$$eval('[data-testid="grid-cell"]', (cells) => cells.length);
    assert.ok(drawn > 0 && drawn < NAMES.length, `${drawn} cells drawn`);
  });

  it('Shift+arrows select five photos and one keep rates all five in one batch', async () => {
    await app.page.keyboard.press('Home');
    await app.page.keyboard.down('Shift');
    for (let step = 0; step < 4; step += 1) await app.page.keyboard.press('ArrowRight');
    await app.page.keyboard.up('Shift');
    await untilEqual(selectedNames, NAMES.slice(0, 5));

    // Count the rating writes that leave the page from here on.
    await app.page.evaluate(() => {
      const transport = window.qt.webChannelTransport;
      const send = transport.send.bind(transport);
      window.__ratingWrites = 0;
      transport.send = (message) => {
        if (String(message).includes('set_asset_ratings_batch')) window.__ratingWrites += 1;
        send(message);
      };
    });
    await app.page.keyboard.press('Digit1');
    await untilEqual(keeps, NAMES.slice(0, 5));
    await sleep(700);
    assert.equal(await app.page.evaluate(() => window.__ratingWrites), 1);
    assert.deepEqual(await selectedNames(), NAMES.slice(0, 5), 'the selection stays after rating it');
  });

  it('Enter opens the loupe on the current photo and Esc returns to the grid', async () => {
    await app.page.keyboard.press('Enter');
    await until(async () => (await view()) === 'loupe', 'the loupe');
    await untilEqual(() => app.page.$eval('[data-testid="workspace-position"]', (element) => element.textContent), '5 / 120');
    await app.page.keyboard.press('Escape');
    await until(async () => (await view()) === 'grid', 'back to the grid');
  });

  it('comes back after a restart in the grid at the same scroll position', async () => {
    const scrolled = await app.page.$eval('[role="grid"]', (grid) => {
      grid.scrollTop = grid.scrollHeight / 2;
      grid.dispatchEvent(new Event('scroll'));
      return grid.scrollTop;
    });
    assert.ok(scrolled > 0);
    const firstShown = () =>
      app.page.$$eval('[data-testid="grid-cell"]', (cells) => {
        const grid = document.querySelector('[role="grid"]').getBoundingClientRect();
        const visible = cells.filter((cell) => cell.getBoundingClientRect().top >= grid.top - 1);
        return Math.min(...visible.map((cell) => Number(cell.dataset.index)));
      });
    const before = await firstShown();
    await sleep(1500);
    await stop(app);
    app = await start({ display: xvfb.display, dataHome: home.path, env: { LOUPEWISE_TEST_FOLDER_PICKS: picks } });
    await app.page.waitForSelector('[data-testid="grid-cell"]', { timeout: 30_000 });
    assert.equal(await view(), 'grid');
    await untilEqual(firstShown, before);
  });
});
