// The compare view in the real app: C compares the photo on screen with the
// next, a locked reference stays while the arrows step the other pane, Tab
// and the rating keys rate the active pane's photo into the catalogue;
// photos without previews show a clear state and are not rated; the view
// and its photos come back after a restart.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { invoke, sleep, start, startPicking, stop, storedAssets, tempFolder, until, untilEqual, writeSampleCopies } from './harness.js';
import { screenForTheseTests } from './screen.js';

const JPEGS = ['IMG_3000.jpg', 'IMG_3001.jpg', 'IMG_3002.jpg', 'IMG_3003.jpg', 'IMG_3004.jpg'];
// Camera files with nothing inside: their previews cannot be made.
const EMPTY_RAWS = ['ZZ_0001.CR3', 'ZZ_0002.CR3'];

const xvfb = screenForTheseTests();

describe('the compare view', () => {
  const home = tempFolder();
  const photos = join(home.path, 'compare');
  const picks = join(home.path, 'picks.txt');
  let app;
  let folderId;
  let names = new Map();

  const stored = async () => {
    const assets = await storedAssets(app, folderId, 20);
    names = new Map(assets.map((asset) => [asset.id, asset.fileName]));
    return Object.fromEntries(assets.filter((asset) => asset.ratingTag !== 'none').map((asset) => [asset.fileName, asset.ratingTag]));
  };
  // Each pane as [file name, active, reference, its picture painted].
  const panes = () =>
    app.page.$$eval('[data-testid="compare-pane"]', (elements) =>
      elements.map((pane) => {
        const image = pane.querySelector('[data-testid="viewer-image"]');
        return [pane.dataset.assetId, pane.dataset.active === 'true', pane.dataset.reference === 'true', !!image?.complete && image.naturalWidth > 0];
      }),
    );
  const shownPanes = async () => (await panes()).map(([id, ...rest]) => [names.get(id) ?? id, ...rest]);
  const press = (key) => app.page.keyboard.press(key);

  before(async () => {
    app = await startPicking({
      display: xvfb.display,
      home,
      photos,
      picks,
      fill: (dir) => {
        writeSampleCopies(dir, JPEGS, 'orange-navy');
        for (const name of EMPTY_RAWS) writeFileSync(join(dir, name), 'not a camera file');
      },
    });
    const picked = await invoke(app, 'select_library_folder', {});
    assert.equal(picked.ok, true, JSON.stringify(picked));
    folderId = picked.value.id;
    assert.equal((await invoke(app, 'start_folder_scan', { folderId })).ok, true);
    await app.page.waitForSelector('[data-testid="viewer-image"]', { timeout: 30_000 });
    await stored();
  });
  after(async () => {
    if (app) await stop(app);
    home.remove();
  });

  it('with a locked reference steps the other pane and rates the active pane', async () => {
    await press('KeyC');
    await untilEqual(shownPanes, [
      ['IMG_3000.jpg', true, false, true],
      ['IMG_3001.jpg', false, false, true],
    ]);
    await press('KeyL');
    await press('ArrowRight');
    await press('ArrowRight');
    await untilEqual(shownPanes, [
      ['IMG_3000.jpg', true, true, true],
      ['IMG_3003.jpg', false, false, true],
    ]);
    await press('Tab');
    await press('Digit1');
    await app.page.keyboard.down('Shift');
    await press('Tab');
    await app.page.keyboard.up('Shift');
    await press('Digit3');
    // Rating keeps the panes: no step to another photo.
    await untilEqual(stored, { 'IMG_3000.jpg': 'reject', 'IMG_3003.jpg': 'keep' });
    assert.deepEqual(await shownPanes(), [
      ['IMG_3000.jpg', true, true, true],
      ['IMG_3003.jpg', false, false, true],
    ]);
  });

  it('comes back with its photos after a restart, and Escape returns to the loupe on the active photo', async () => {
    // The workspace is saved a second after the view changes.
    await sleep(1500);
    await stop(app);
    app = await start({ display: xvfb.display, dataHome: home.path });
    await app.page.waitForSelector('[data-testid="compare-view"]', { timeout: 30_000 });
    await untilEqual(shownPanes, [
      ['IMG_3000.jpg', true, false, true],
      ['IMG_3003.jpg', false, false, true],
    ]);
    await press('Tab');
    await press('Escape');
    await app.page.waitForSelector('[data-testid="compare-view"]', { hidden: true });
    await until(
      async () => (await app.page.$eval('[data-testid="viewer-image"]', (image) => image.dataset.assetId)) === [...names].find(([, name]) => name === 'IMG_3003.jpg')[0],
      'the loupe shows IMG_3003.jpg',
    );
  });

  it('of photos without previews shows a clear state and rates nothing', async () => {
    // The last photo and the one before it: the two empty camera files.
    await press('End');
    await press('KeyC');
    await untilEqual(async () => (await shownPanes()).map(([name]) => name), EMPTY_RAWS);
    await app.page.waitForSelector('[data-testid="compare-no-previews"]');
    await untilEqual(
      () => app.page.$$eval('[data-testid="compare-placeholder"]', (all) => all.map((p) => p.textContent)),
      EMPTY_RAWS.map((name) => `${name}No preview in this file`),
      30_000,
    );
    await press('Digit1');
    await press('Tab');
    await press('Digit2');
    await app.page.waitForFunction(() => document.body.textContent.includes('The active pane shows no picture: nothing was rated'));
    // Past the rating queue's half second: nothing reached the catalogue.
    await sleep(1500);
    assert.deepEqual(await stored(), { 'IMG_3000.jpg': 'reject', 'IMG_3003.jpg': 'keep' });
  });
});
