// The RAW/JPEG pairing view in the real app: the folder step, the scan and
// copy answers the view draws, and — where the shell offers the desktop
// services — the whole wizard driven by the scripted folder picker and by
// drags replayed through the shell.
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { invoke, start, stop, tempFolder } from './harness.js';
import { screenForTheseTests } from './screen.js';

const VIEW = '[data-testid="pairing-view"]';

const xvfb = screenForTheseTests();

/** A RAW folder and a JPEG folder: IMG_0001 and IMG_0002 on both sides, IMG_0003 RAW only, IMG_0004 JPEG only. */
function makeFolders(root) {
  const raw = join(root, 'raw');
  const jpeg = join(root, 'jpeg');
  mkdirSync(raw);
  mkdirSync(jpeg);
  for (const name of ['IMG_0001.CR3', 'IMG_0002.nef', 'IMG_0003.ARW']) writeFileSync(join(raw, name), `raw ${name}`);
  for (const name of ['IMG_0001.jpg', 'IMG_0002_edited.JPG', 'IMG_0004.jpeg', 'notes.txt'])
    writeFileSync(join(jpeg, name), `jpeg ${name}`);
  return { raw, jpeg };
}

/** The texts of the view's element `selector`, in document order. */
function texts(page, selector) {
  return page.$$eval(`${VIEW} ${selector}`, (elements) => elements.map((element) => element.textContent.trim()));
}

/** Clicks the view's button whose text contains `label`. */
async function clickButton(page, label) {
  const clicked = await page.$$eval(
    `${VIEW} button`,
    (buttons, label) => {
      const button = buttons.find((b) => b.textContent.includes(label));
      if (!button || button.disabled) return false;
      button.click();
      return true;
    },
    label,
  );
  assert.ok(clicked, `no enabled button "${label}"`);
}

/** Waits until the view's text holds `text`. */
function waitForText(page, text, timeout = 15_000) {
  return page.waitForFunction(
    (selector, text) => document.querySelector(selector)?.textContent.includes(text),
    { timeout },
    VIEW,
    text,
  );
}

/** Whether this build's shell gives the page its desktop services (folder picker, drags). */
function hasDesktopServices(app) {
  return app.page.evaluate(() => typeof window.loupewise.services?.dialog?.pickFolder === 'function');
}

describe('the pairing view', () => {
  const home = tempFolder();
  const picks = join(home.path, 'picks');
  const folders = makeFolders(home.path);
  let app;

  before(async () => {
    app = await start({
      display: xvfb.display,
      dataHome: home.path,
      env: { LOUPEWISE_TEST_HOOKS: '1', LOUPEWISE_TEST_FOLDER_PICKS: picks, QT_SCALE_FACTOR: '1.25' },
    });
    await app.page.waitForSelector('[data-testid="workflow-switcher"]', { timeout: 30_000 });
    // The top bar hides itself; its pill is clicked from the page.
    await app.page.evaluate(() => document.querySelector('[data-testid="workflow-switcher"] button[aria-label="Pairing"]').click());
    await app.page.waitForSelector(VIEW);
  });
  after(async () => {
    if (app) await stop(app);
    home.remove();
  });

  it('opens on the folder step with matching not yet possible', async () => {
    const { page } = app;
    assert.equal(await page.$eval(`${VIEW} h1`, (h) => h.textContent), 'RAW & JPEG Pairing');
    assert.deepEqual(await texts(page, '[role="radio"]'), ['JPEG → Find RAW', 'RAW → Find JPEG']);
    assert.equal((await texts(page, '[data-zone]')).length, 2);
    const start = await page.$$eval(`${VIEW} footer button`, (buttons) => buttons.map((b) => [b.textContent, b.disabled]));
    assert.deepEqual(start, [['Start matching', true]]);
  });

  it('gets scan and copy answers with the members the view draws', async () => {
    const scan = await invoke(app, 'scan_pair_matches', { rawDir: folders.raw, jpegDir: folders.jpeg, direction: 'jpeg_to_raw' });
    assert.equal(scan.ok, true, JSON.stringify(scan));
    const { matchedCount, missingCount, totalReference, items } = scan.value;
    assert.deepEqual({ matchedCount, missingCount, totalReference }, { matchedCount: 2, missingCount: 1, totalReference: 3 });
    assert.deepEqual(
      items.map((item) => [item.status, item.referenceName, item.matchName ?? null]),
      [
        ['matched', 'IMG_0001.jpg', 'IMG_0001.CR3'],
        ['matched', 'IMG_0002_edited.JPG', 'IMG_0002.nef'],
        ['missing', 'IMG_0004.jpeg', null],
      ],
    );
    const target = join(home.path, 'contract-out');
    const paths = items.filter((item) => item.status === 'matched').map((item) => item.matchPath);
    const copy = await invoke(app, 'copy_matched_files', { filePaths: paths, targetDir: target });
    assert.deepEqual(copy, { ok: true, value: { copied: 2, skipped: 0, failed: 0, firstError: null, renamed: 0, targetDir: target } });
  });

  it('matches chosen folders in both directions and copies the found files', async (t) => {
    if (!(await hasDesktopServices(app))) return t.skip('this shell gives the page no folder picker');
    const { page } = app;
    const out = join(home.path, 'out');
    /** Picks both folders by clicking their zones, then starts matching. */
    async function matchThroughPicker(page) {
      writeFileSync(picks, `${folders.raw}\n${folders.jpeg}\n`);
      await page.click(`${VIEW} [data-zone="raw"]`);
      await waitForText(page, folders.raw);
      await page.click(`${VIEW} [data-zone="jpeg"]`);
      await waitForText(page, folders.jpeg);
      await clickButton(page, 'Start matching');
    }
    await matchThroughPicker(page);
    await waitForText(page, 'Reference files');
    assert.deepEqual(await texts(page, '.font-mono.text-3xl'), ['2', '1', '3']);
    assert.deepEqual(await texts(page, 'tbody td:nth-child(2)'), ['IMG_0001.CR3', 'IMG_0002.nef', '—']);

    writeFileSync(picks, `${out}\n`);
    await clickButton(page, 'Copy matched files');
    await waitForText(page, 'Copy complete');
    assert.equal(await page.$eval(`${VIEW} [data-testid="copied-count"]`, (e) => e.textContent), '2');
    assert.deepEqual(readdirSync(out).sort(), ['IMG_0001.CR3', 'IMG_0002.nef']);

    // The other direction starts over; RAWs are the reference now.
    await clickButton(page, 'RAW → Find JPEG');
    await waitForText(page, 'Use RAWs as reference');
    await matchThroughPicker(page);
    await waitForText(page, 'Matched JPEG');
    assert.deepEqual(await texts(page, 'tbody td:nth-child(2)'), ['IMG_0001.jpg', 'IMG_0002_edited.JPG', '—']);
    await clickButton(page, 'Start over');
    await waitForText(page, 'Select source directories to begin');
  });

  it('sets the JPEG folder from a folder dropped onto its zone', async (t) => {
    if (!(await hasDesktopServices(app))) return t.skip('this shell replays no drags to the page');
    const { page } = app;
    const box = await page.$eval(`${VIEW} [data-zone="jpeg"]`, (zone) => {
      const r = zone.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    });
    const file = join(folders.jpeg, 'IMG_0001.jpg');
    const drag = (step) =>
      page.evaluate((step) => window.loupewise.callService('test.drag', step), { ...step, x: Math.round(box.x), y: Math.round(box.y) });
    await drag({ type: 'enter', paths: [file, folders.jpeg] });
    await drag({ type: 'over', paths: [file, folders.jpeg] });
    await waitForText(page, 'Release to use this folder');
    await drag({ type: 'drop', paths: [file, folders.jpeg] });
    await waitForText(page, folders.jpeg);
    assert.equal(await page.$eval(`${VIEW} [data-zone="raw"]`, (zone) => zone.textContent.includes('Click to select')), true);
  });
});
