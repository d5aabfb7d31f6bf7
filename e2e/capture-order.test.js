// Sorting a folder by capture time in the real app, across two cameras, one
// of whose clocks ran an hour slow: the sort keeps the photo on screen, the
// "Camera clocks" dialog refuses a shift over 48 hours and stores nothing,
// and a shift it applies re-sorts the list.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { join } from 'node:path';
import { invoke, runPaletteCommand, startPicking, stop, storedAssets, tempFolder, until, untilEqual, waitForText, writeCameraPhotos } from './harness.js';
import { screenForTheseTests } from './screen.js';

// The Sony's clock was an hour slow: B_001 was taken at 10:01.
const PHOTOS = [
  { name: 'A_001.JPG', make: 'Canon', model: 'Canon EOS R5', taken: '2026:05:01 10:00:00' },
  { name: 'A_002.JPG', make: 'Canon', model: 'Canon EOS R5', taken: '2026:05:01 10:02:00' },
  { name: 'B_001.JPG', make: 'SONY', model: 'ILCE-7M4', taken: '2026:05:01 09:01:00' },
];
const DIALOG = '[data-testid="camera-clocks-dialog"]';

const xvfb = screenForTheseTests();

describe('capture-time order across two cameras', () => {
  const home = tempFolder();
  const photos = join(home.path, 'wedding');
  const picks = join(home.path, 'picks.txt');
  let app;
  let folderId;

  const order = async () => {
    return (await storedAssets(app, folderId, 100)).map((asset) => asset.fileName);
  };
  const bodies = async () => (await invoke(app, 'list_camera_bodies', { folderId })).value ?? [];
  const sonyShift = async () => (await bodies()).find((body) => body.cameraBody.includes('ILCE-7M4'))?.shiftSeconds;

  before(async () => {
    app = await startPicking({ display: xvfb.display, home, photos, picks, fill: (dir) => writeCameraPhotos(dir, PHOTOS) });
    const picked = await invoke(app, 'select_library_folder', {});
    assert.equal(picked.ok, true, JSON.stringify(picked));
    folderId = picked.value.id;
    assert.equal((await invoke(app, 'start_folder_scan', { folderId })).ok, true);
    await waitForText(app.page, '[data-testid="workspace-position"]', '1 / 3');
    await until(async () => (await bodies()).length === 2, 'the EXIF step named both cameras');
  });
  after(async () => {
    if (app) await stop(app);
    home.remove();
  });

  it('keeps the photo on screen when the order changes, and keeps the order for the folder', async () => {
    const { page } = app;
    assert.deepEqual(await order(), ['A_001.JPG', 'A_002.JPG', 'B_001.JPG']);
    await page.select('[data-testid="sort-order"]', 'capture_time');
    // A_001 stays on screen, now second after the Sony's photo.
    await waitForText(page, '[data-testid="workspace-position"]', '2 / 3');
    assert.deepEqual(await order(), ['B_001.JPG', 'A_001.JPG', 'A_002.JPG']);
    const folders = await invoke(app, 'list_folders', {});
    assert.equal(folders.value.find((folder) => folder.id === folderId).sortOrder, 'capture_time');
  });

  it('refuses a shift over 48 hours in the dialog and in the core, storing nothing', async () => {
    const { page } = app;
    await runPaletteCommand(page, 'Camera clocks');
    await page.waitForSelector(DIALOG, { visible: true });
    const rows = await page.$$(`${DIALOG} [data-testid="camera-clock"]`);
    assert.equal(rows.length, 2);
    const texts = await Promise.all(rows.map((row) => row.evaluate((el) => el.textContent)));
    const sony = rows[texts.findIndex((text) => text.includes('ILCE-7M4'))];
    assert.ok(sony, texts.join(' | '));
    assert.ok(texts.some((text) => text.includes('2 photos')), texts.join(' | '));

    const hours = await sony.$('input[aria-label="Hours"]');
    await hours.click({ clickCount: 3 });
    await hours.type('49');
    await page.click('[data-testid="apply-camera-clocks"]');
    await waitForText(page, `${DIALOG} [role="alert"]`, 'A clock shift can be at most 48 hours.');
    assert.equal(await sonyShift(), 0);

    const refused = await invoke(app, 'set_camera_clock_shift', { folderId, cameraBody: 'SONY ILCE-7M4', shiftSeconds: 172801 });
    assert.equal(refused.ok, false);
    assert.match(String(refused.value), /48 hours/);
    assert.equal(await sonyShift(), 0);

    await hours.click({ clickCount: 3 });
    await hours.type('1');
    await page.click('[data-testid="apply-camera-clocks"]');
    await page.waitForSelector(DIALOG, { hidden: true });
  });

  it('re-sorts by the shifted clock and keeps the photo on screen', async () => {
    const { page } = app;
    await untilEqual(sonyShift, 3600);
    assert.deepEqual(await order(), ['A_001.JPG', 'B_001.JPG', 'A_002.JPG']);
    await waitForText(page, '[data-testid="workspace-position"]', '1 / 3');
    // The photo on screen is still A_001: a rating reaches it.
    await page.keyboard.press('Digit1');
    await untilEqual(async () => (await invoke(app, 'get_assets_window', { folderId, filter: 'keep', offset: 0, limit: 10 })).value.map((a) => a.fileName), ['A_001.JPG']);
  });
});
