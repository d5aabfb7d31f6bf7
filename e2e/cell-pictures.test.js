// The grid's cell pictures through the real app: the page asks a preview at
// a cell's size and gets a small upright JPEG, made once into the cache's
// "cells" folder, gone with "Clear cache" and made again when asked after.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { importPickedFolder, invoke, startPicking, stop, tempFolder, until } from './harness.js';
import { screenForTheseTests } from './screen.js';

const xvfb = screenForTheseTests();

/** Loads `asset://…/<path>?cell=<side>` in the page; resolves with its pixel size, or null when it fails. */
const cellPicture = (page, path, side) =>
  page.evaluate(
    (path, side) =>
      new Promise((resolve) => {
        const image = new Image();
        image.onload = () => resolve({ width: image.naturalWidth, height: image.naturalHeight });
        image.onerror = () => resolve(null);
        image.src = `asset://localhost/${encodeURIComponent(path)}?cell=${side}`;
      }),
    path,
    side,
  );

describe("the grid's cell pictures", () => {
  const home = tempFolder();
  const photos = join(home.path, 'photos');
  const photo = join(photos, 'wide.jpg');
  let app;
  let cells;

  before(async () => {
    const fill = () => {
      const made = spawnSync('convert', ['-size', '3000x2000', 'gradient:navy-gold', photo]);
      assert.equal(made.status, 0, `convert failed: ${made.stderr}`);
    };
    app = await startPicking({ display: xvfb.display, home, photos, picks: join(home.path, 'picks.txt'), fill });
    await importPickedFolder(app);
    cells = join((await invoke(app, 'get_app_data_path')).value, 'cache', 'cells');
  });
  after(async () => {
    if (app) await stop(app);
    home.remove();
  });

  it('answers a picture within the step the cell rounds up to, made once per step', async () => {
    // The scan has catalogued the photo once the scheme serves it.
    await until(async () => (await cellPicture(app.page, photo, 200)) !== null, 'the photo is served');
    assert.deepEqual(await cellPicture(app.page, photo, 200), { width: 240, height: 160 });
    assert.deepEqual(await cellPicture(app.page, photo, 240), { width: 240, height: 160 });
    assert.equal(readdirSync(cells).length, 1);
    assert.deepEqual(await cellPicture(app.page, photo, 400), { width: 480, height: 320 });
    assert.equal(readdirSync(cells).length, 2);
  });

  it('fails for a missing file and a malformed size', async () => {
    assert.equal(await cellPicture(app.page, join(photos, 'gone.jpg'), 240), null);
    assert.equal(await cellPicture(app.page, photo, 'big'), null);
  });

  it('is cleared with the cache and made again when asked', async () => {
    const cleared = await invoke(app, 'clear_preview_cache', {});
    assert.equal(cleared.ok, true, JSON.stringify(cleared));
    assert.deepEqual(readdirSync(cells), []);
    // Another address of the same step: the page's own image cache still
    // holds the earlier ones.
    assert.deepEqual(await cellPicture(app.page, photo, 230), { width: 240, height: 160 });
    assert.equal(readdirSync(cells).length, 1);
  });
});
