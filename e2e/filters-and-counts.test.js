// Stars and label filters and counts in the real app: after rating keys the
// page shows what the catalogue stored without reading the list, the counts
// or the folders again; a stars filter with KEEP shows the right photos and
// counts, and a photo whose stars take it out of the filter leaves it.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { invoke, pressChord, sleep, startPicking, stop, storedAssets, tempFolder, untilEqual, writeSampleCopies } from './harness.js';
import { screenForTheseTests } from './screen.js';

const NAMES = ['IMG_3000.jpg', 'IMG_3001.jpg', 'IMG_3002.jpg', 'IMG_3003.jpg'];
const READS = ['get_assets_window', 'get_rating_counts', 'list_folders'];

const xvfb = screenForTheseTests();

describe('filters and counts follow ratings without reading again', () => {
  const home = tempFolder();
  const photos = join(home.path, 'filters');
  const picks = join(home.path, 'picks.txt');
  let app;
  let folderId;
  let ids;

  const stored = async () => {
    return (await storedAssets(app, folderId)).map((asset) => [asset.fileName, asset.ratingTag, asset.stars, asset.colorLabel]);
  };
  /** How often the page itself has read lists, counts and folders so far (the test's own reads are not counted). */
  const pageReads = () =>
    app.page.evaluate((reads) => {
      const calls = window.loupewise.pageCalls();
      return reads.map((command) => [command, calls[command] ?? 0]);
    }, READS);
  const text = (selector) => app.page.$eval(selector, (element) => element.textContent).catch(() => null);
  const pills = () =>
    app.page.$$eval('[data-testid^="filter-"]', (buttons) =>
      buttons
        .filter((button) => button.tagName === 'BUTTON' && !/^filter-(label|blurry)/.test(button.dataset.testid))
        .map((button) => button.textContent),
    );
  const filmstrip = () =>
    app.page.$$eval('[data-testid="filmstrip-cell"]', (cells) => cells.map((cell) => cell.dataset.fileName));

  before(async () => {
    app = await startPicking({
      display: xvfb.display,
      home,
      photos,
      picks,
      fill: (dir) => writeSampleCopies(dir, NAMES, 'navy-gold'),
      env: { LOUPEWISE_TEST_HOOKS: '1' },
    });
    const picked = await invoke(app, 'select_library_folder', {});
    assert.equal(picked.ok, true, JSON.stringify(picked));
    folderId = picked.value.id;
    assert.equal((await invoke(app, 'start_folder_scan', { folderId })).ok, true);
    await app.page.waitForSelector('[data-testid="viewer-image"]', { timeout: 30_000 });
    await untilEqual(filmstrip, NAMES);
    // The dock opened, to read the folder's rated count.
    await app.page.click('[data-testid="library-dock"][data-expanded="false"] button');
    await app.page.waitForSelector('[data-testid="library-dock"][data-expanded="true"]');
    const listed = await invoke(app, 'get_assets_window', { folderId, filter: 'all', offset: 0, limit: 10 });
    ids = Object.fromEntries(listed.value.map((asset) => [asset.fileName, asset.id]));
  });
  after(async () => {
    if (app) await stop(app);
    home.remove();
  });

  it('flag, stars and label keys are stored and shown, with no list, count or folder read after them', async () => {
    const before = await pageReads();
    await pressChord(app.page, ['Shift', 'Digit5']);
    await pressChord(app.page, ['Alt', 'Digit6']);
    await pressChord(app.page, ['Digit1']);
    await untilEqual(stored, [
      ['IMG_3000.jpg', 'keep', 5, 'red'],
      ['IMG_3001.jpg', 'none', 0, 'none'],
      ['IMG_3002.jpg', 'none', 0, 'none'],
      ['IMG_3003.jpg', 'none', 0, 'none'],
    ]);
    await untilEqual(pills, ['ALL(4)', 'KEEP(1)', 'MAYBE(0)', 'REJECT(0)', 'UNRATED(3)']);
    await untilEqual(() => text(`button[data-folder-id="${folderId}"] span.font-mono`), '1/4');
    // Past the time a reload after the write would have taken.
    await sleep(1500);
    assert.deepEqual(await pageReads(), before);
  });

  it('at least three stars with KEEP shows the keeps with three stars or more, and counts under the stars filter', async () => {
    const stars = [
      [ids['IMG_3001.jpg'], 3],
      [ids['IMG_3002.jpg'], 4],
      [ids['IMG_3003.jpg'], 1],
    ];
    assert.equal((await invoke(app, 'set_asset_stars_batch', { stars })).ok, true);
    const ratings = [
      [ids['IMG_3001.jpg'], 'keep'],
      [ids['IMG_3002.jpg'], 'maybe'],
      [ids['IMG_3003.jpg'], 'keep'],
    ];
    assert.equal((await invoke(app, 'set_asset_ratings_batch', { ratings })).ok, true);
    await untilEqual(pills, ['ALL(4)', 'KEEP(3)', 'MAYBE(1)', 'REJECT(0)', 'UNRATED(0)']);

    await app.page.select('[data-testid="filter-stars"]', 'atLeast3');
    await app.page.click('[data-testid="filter-keep"]');
    await untilEqual(filmstrip, ['IMG_3000.jpg', 'IMG_3001.jpg']);
    await untilEqual(pills, ['ALL(3)', 'KEEP(2)', 'MAYBE(1)', 'REJECT(0)', 'UNRATED(0)']);
    // The photo on screen (the one after the first keep) stays on screen.
    await untilEqual(() => text('[data-testid="workspace-position"]'), '2 / 2');
    await untilEqual(() => text(`button[data-folder-id="${folderId}"] span.font-mono`), '3/3');

    // Two stars take the photo on screen out of the filter, again without a read.
    const before = await pageReads();
    await pressChord(app.page, ['Shift', 'Digit2']);
    await untilEqual(filmstrip, ['IMG_3000.jpg']);
    await untilEqual(pills, ['ALL(2)', 'KEEP(1)', 'MAYBE(1)', 'REJECT(0)', 'UNRATED(0)']);
    await untilEqual(() => text('[data-testid="workspace-position"]'), '1 / 1');
    await sleep(1500);
    assert.deepEqual(await pageReads(), before);
  });
});
