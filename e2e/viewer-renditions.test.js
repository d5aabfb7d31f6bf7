// The viewer shows photos at its own size: a camera-sized picture reaches
// the page as a rendition no larger than the viewer in device pixels
// (rounded up to the page's 64-pixel step, so a resize by a few pixels keeps
// it; a viewer that narrows keeps the larger one it has), and a new
// device-pixel ratio asks for a new one; the detail view at 100% shows the
// picture's full pixels.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { invoke, start, stop, tempFolder } from './harness.js';
import { screenForTheseTests } from './screen.js';

const xvfb = screenForTheseTests();
const WIDTH = 4000;
const HEIGHT = 3000;
const STEP = 64;

/** The viewer's picture: its pixel size and the viewer's size in device pixels. */
const viewerPicture = (page) =>
  page.$eval('[data-testid="viewer-image"]', (image, step) => {
    const viewer = image.parentElement.getBoundingClientRect();
    return {
      src: image.src,
      width: image.naturalWidth,
      height: image.naturalHeight,
      maxWidth: Math.ceil((viewer.width * devicePixelRatio) / step) * step,
      maxHeight: Math.ceil((viewer.height * devicePixelRatio) / step) * step,
    };
  }, STEP);

/** Waits until the viewer shows a loaded picture whose address is not `before`. */
const pictureOtherThan = (page, before) =>
  page.waitForFunction(
    (old) => {
      const image = document.querySelector('[data-testid="viewer-image"]');
      return image && image.src !== old && image.complete && image.naturalWidth > 0;
    },
    { timeout: 30_000 },
    before,
  );

describe("the viewer's renditions", () => {
  const home = tempFolder();
  const photos = join(home.path, 'large');
  let app;

  before(async () => {
    mkdirSync(photos);
    const made = spawnSync('convert', ['-size', `${WIDTH}x${HEIGHT}`, 'gradient:navy-gold', join(photos, 'wide.jpg')]);
    assert.equal(made.status, 0, `convert failed: ${made.stderr}`);
    const picks = join(home.path, 'picks.txt');
    writeFileSync(picks, `${photos}\n`);
    app = await start({ display: xvfb.display, dataHome: home.path, env: { LOUPEWISE_TEST_FOLDER_PICKS: picks } });
    await app.page.waitForSelector('[data-testid="main-layout"]', { timeout: 30_000 });
    const picked = await invoke(app, 'select_library_folder', {});
    assert.equal(picked.ok, true, JSON.stringify(picked));
    assert.equal((await invoke(app, 'start_folder_scan', { folderId: picked.value.id })).ok, true);
    await pictureOtherThan(app.page, '');
  });
  after(async () => {
    if (app) await stop(app);
    home.remove();
  });

  it('is no larger than the viewer in device pixels, in proportion', async () => {
    const shown = await viewerPicture(app.page);
    assert.match(shown.src, /\?fit=\d+x\d+$/);
    assert.ok(shown.width <= shown.maxWidth && shown.height <= shown.maxHeight, JSON.stringify(shown));
    assert.ok(shown.width < WIDTH, JSON.stringify(shown));
    assert.ok(Math.abs(shown.width / shown.height - WIDTH / HEIGHT) < 0.01, JSON.stringify(shown));
  });

  it('asks for a new rendition when the device-pixel ratio changes', async () => {
    const { page } = app;
    const before = await viewerPicture(page);
    const session = await page.createCDPSession();
    const size = await page.evaluate(() => ({ width: innerWidth, height: innerHeight }));
    await session.send('Emulation.setDeviceMetricsOverride', { ...size, deviceScaleFactor: 2, mobile: false });
    try {
      await pictureOtherThan(page, before.src);
      const after = await viewerPicture(page);
      assert.ok(after.width > before.width, JSON.stringify({ before, after }));
      assert.ok(after.width <= after.maxWidth && after.height <= after.maxHeight, JSON.stringify(after));
    } finally {
      await session.send('Emulation.clearDeviceMetricsOverride');
      await session.detach();
    }
  });

  it("shows the preview's full pixels in the detail view at 100%", async () => {
    const { page } = app;
    await page.$eval('[data-testid="viewer-image"]', (image) =>
      image.dispatchEvent(new MouseEvent('dblclick', { bubbles: true })),
    );
    await page.waitForSelector('[data-testid="detail-view"]');
    await page.click('button[aria-label="100% (1:1)"]');
    await page.waitForFunction(() => document.querySelector('[data-testid="zoom-label"]')?.textContent === '100%');
    await page.waitForFunction(() => document.querySelector('[data-testid="detail-image"]')?.naturalWidth > 0, { timeout: 30_000 });
    const detail = await page.$eval('[data-testid="detail-image"]', (image) => ({
      src: image.src,
      width: image.naturalWidth,
      height: image.naturalHeight,
    }));
    assert.deepEqual({ width: detail.width, height: detail.height }, { width: WIDTH, height: HEIGHT });
    assert.doesNotMatch(detail.src, /fit=/);
  });
});
