// Ratings written to XMP sidecars in the real app: the switch turned on in
// the preferences' culling section, three photos rated with the keys, and a
// sidecar beside each RAW file; then, with the switch off, the palette's
// command writes the folder's sidecars again.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import {
  invoke,
  openPreferences,
  PREFERENCES,
  runPaletteCommand,
  sleep,
  startPicking,
  stop,
  tempFolder,
} from './harness.js';
import { screenForTheseTests } from './screen.js';

const NAMES = ['DSC_0001', 'DSC_0002', 'DSC_0003'];

const xvfb = screenForTheseTests();

async function waitFor(check, timeout = 15_000) {
  const end = Date.now() + timeout;
  while (!check()) {
    if (Date.now() > end) return false;
    await sleep(100);
  }
  return true;
}

describe('XMP sidecars', () => {
  const home = tempFolder();
  const photos = join(home.path, 'card');
  const picks = join(home.path, 'picks.txt');
  const sidecars = NAMES.map((name) => join(photos, `${name}.xmp`));
  const storedRatings = () => sidecars.map((path) => /Rating="?(-?\d)/.exec(readFileSync(path, 'utf8'))?.[1]);
  let app;

  before(async () => {
    // The scan never opens RAW files: any bytes do.
    const fill = (dir) => NAMES.forEach((name) => writeFileSync(join(dir, `${name}.NEF`), 'raw bytes'));
    app = await startPicking({ display: xvfb.display, home, photos, picks, fill });
  });
  after(async () => {
    if (app) await stop(app);
    home.remove();
  });

  it('writes a sidecar for each of three ratings once the preference is on', async () => {
    const { page } = app;
    const picked = await invoke(app, 'select_library_folder', {});
    assert.equal(picked.ok, true, JSON.stringify(picked));
    assert.equal((await invoke(app, 'start_folder_scan', { folderId: picked.value.id })).ok, true);
    await page.waitForFunction(
      () => document.querySelector('[data-testid="workspace-position"]')?.textContent === '1 / 3',
      { timeout: 30_000 },
    );

    await openPreferences(page, 'Culling Behavior');
    await page.click('#preferences-xmp-sidecars');
    await page.waitForSelector('#preferences-xmp-keep-stars', { visible: true });
    await page.keyboard.press('Escape');
    await page.waitForSelector(PREFERENCES, { hidden: true });
    const stored = await invoke(app, 'load_preferences', {});
    assert.equal(stored.value.xmp_sidecars.enabled, true);

    // Keep, reject, keep: auto-advance steps through the three.
    await page.keyboard.press('Digit1');
    await page.keyboard.press('KeyX');
    await page.keyboard.press('Digit1');
    assert.ok(await waitFor(() => sidecars.every((path) => existsSync(path))), 'three sidecars');
    assert.deepEqual(storedRatings(), ['1', '-1', '1']);
  });

  it('writes the folder\'s sidecars from the palette while the switch is off', async () => {
    const { page } = app;
    const preferences = (await invoke(app, 'load_preferences', {})).value;
    preferences.xmp_sidecars.enabled = false;
    assert.equal((await invoke(app, 'save_preferences', { preferences })).ok, true);
    for (const path of sidecars) rmSync(path);

    await runPaletteCommand(page, 'XMP sidecars');
    assert.ok(await waitFor(() => sidecars.every((path) => existsSync(path))), 'three sidecars again');
    assert.deepEqual(storedRatings(), ['1', '-1', '1']);
  });

  it('offers to write the folder\'s ratings when the switch is turned on', async () => {
    const { page } = app;
    for (const path of sidecars) rmSync(path);
    await openPreferences(page, 'Culling Behavior');
    const on = () => page.$eval('#preferences-xmp-sidecars', (s) => s.getAttribute('aria-checked') === 'true');
    if (await on()) {
      await page.click('#preferences-xmp-sidecars');
      await page.waitForFunction(() => !document.querySelector('#preferences-xmp-keep-stars'));
    }
    await page.waitForSelector('#preferences-xmp-sidecars:not([disabled])');
    await page.click('#preferences-xmp-sidecars');
    const offer = await page.waitForSelector('[data-testid="sidecar-offer"]', { visible: true });
    assert.match(await offer.evaluate((e) => e.textContent), /3 photos in card are already rated/);
    const [write] = await page.$$('xpath/.//button[text()="Write sidecars"]');
    await write.click();
    assert.ok(await waitFor(() => sidecars.every((path) => existsSync(path))), 'three sidecars from the offer');
    assert.deepEqual(storedRatings(), ['1', '-1', '1']);
    await page.keyboard.press('Escape');
    await page.waitForSelector(PREFERENCES, { hidden: true });
  });
});
