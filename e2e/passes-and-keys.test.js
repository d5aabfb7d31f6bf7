// A second pass in the real app: a MAYBE list of twelve rated keep one after
// the other with auto-advance, every photo shown and written; undo and redo
// reaching the catalogue; and the culling keys doing nothing in the pairing
// and help views or with a dialog open.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { callService, invoke, pressChord, sleep, startPicking, stop, tempFolder, untilEqual, writeSampleCopies } from './harness.js';
import { screenForTheseTests } from './screen.js';

const COUNT = 12;
const NAMES = Array.from({ length: COUNT }, (_, i) => `IMG_${String(1000 + i)}.jpg`);

/** Writes the twelve photos into `dir`: copies of one small real JPEG. */
const writePhotos = (dir) => writeSampleCopies(dir, NAMES, 'navy-white');

async function stored(app, folderId) {
  const answer = await invoke(app, 'get_assets_window', { folderId, filter: 'all', offset: 0, limit: 100 });
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value.map((asset) => `${asset.fileName}:${asset.ratingTag}`);
}

/** Waits until the catalogue holds `expected` (the write follows the last key by about half a second). */
const waitForStored = (app, folderId, expected) => untilEqual(() => stored(app, folderId), expected, 10_000);

const position = (page) => page.$eval('[data-testid="workspace-position"]', (element) => element.textContent).catch(() => null);
const onScreen = (page) => page.$eval('[data-testid="viewer-image"]', (image) => image.alt).catch(() => null);

const waitFor = (page, read, expected, timeout = 10_000) => untilEqual(() => read(page), expected, timeout);

const xvfb = screenForTheseTests();

describe('passes and keys', () => {
  const home = tempFolder();
  const photos = join(home.path, 'second-pass');
  const picks = join(home.path, 'picks.txt');
  let app;
  let folderId;
  const all = (tag) => NAMES.map((name) => `${name}:${tag}`);

  before(async () => {
    app = await startPicking({ display: xvfb.display, home, photos, picks, fill: writePhotos, env: { LOUPEWISE_TEST_HOOKS: '1' } });
    const picked = await invoke(app, 'select_library_folder', {});
    assert.equal(picked.ok, true, JSON.stringify(picked));
    folderId = picked.value.id;
    assert.equal((await invoke(app, 'start_folder_scan', { folderId })).ok, true);
    await waitFor(app.page, position, `1 / ${COUNT}`, 30_000);
  });
  after(async () => {
    if (app) await stop(app);
    home.remove();
  });

  it('rates the whole folder maybe with the keys, one photo after the other', async () => {
    for (let i = 0; i < COUNT; i++) await app.page.keyboard.press('Digit2');
    await waitForStored(app, folderId, all('maybe'));
    await app.page.waitForFunction(() => document.querySelector('[data-testid="filter-maybe"]')?.textContent === 'MAYBE(12)');
  });

  it('a MAYBE pass with keep and auto-advance shows and rates every one of the twelve', async () => {
    const { page } = app;
    await page.click('[data-testid="filter-maybe"]');
    await page.keyboard.press('Home');
    await waitFor(page, position, `1 / ${COUNT}`);
    const seen = [];
    for (let left = COUNT; left > 0; left--) {
      seen.push(await onScreen(page));
      await page.keyboard.press('Digit1');
      // The count follows the key at once; the list follows the write.
      await page.waitForFunction(
        (n) => document.querySelector('[data-testid="filter-maybe"]')?.textContent === `MAYBE(${n})`,
        { timeout: 2_000 },
        left - 1,
      );
      await waitFor(page, position, left > 1 ? `1 / ${left - 1}` : null);
    }
    assert.deepEqual(seen, NAMES);
    await waitForStored(app, folderId, all('keep'));
  });

  it('undo brings the last photo back into the MAYBE list and the catalogue; redo takes it out again', async () => {
    const { page } = app;
    await pressChord(page, ['Control', 'KeyZ']);
    await waitFor(page, onScreen, NAMES.at(-1));
    await page.waitForFunction((name) => document.body.textContent.includes(`${name}: keep → maybe`), {}, NAMES.at(-1));
    await waitForStored(app, folderId, [...all('keep').slice(0, -1), `${NAMES.at(-1)}:maybe`]);

    await pressChord(page, ['Control', 'Shift', 'KeyZ']);
    await waitForStored(app, folderId, all('keep'));
    await page.waitForFunction((name) => document.body.textContent.includes(`${name}: maybe → keep`), {}, NAMES.at(-1));

    await pressChord(page, ['Control', 'KeyZ']);
    await waitForStored(app, folderId, [...all('keep').slice(0, -1), `${NAMES.at(-1)}:maybe`]);
    await pressChord(page, ['Control', 'KeyY']);
    await waitForStored(app, folderId, all('keep'));
  });

  it('has File, Edit, View and Help in the window, and their items run the same actions as the keys', async () => {
    const built = await callService(app, 'test.menu');
    assert.equal(built.ok, true, JSON.stringify(built));
    assert.deepEqual(
      built.value.submenus.map((menu) => menu.label),
      ['File', 'Edit', 'View', 'Help'],
    );
    const ids = built.value.submenus.flatMap((menu) => menu.items.map((item) => item.id).filter(Boolean));
    for (const id of ['library.import', 'library.exportKeeps', 'rating.undo', 'rating.redo', 'filter.unrated', 'app.shortcutSheet'])
      assert.ok(ids.includes(id), id);
    // Edit → Undo takes back the last change (the redo of the last photo), Edit → Redo makes it again.
    assert.equal((await callService(app, 'test.activateMenuItem', { id: 'rating.undo' })).ok, true);
    await waitForStored(app, folderId, [...all('keep').slice(0, -1), `${NAMES.at(-1)}:maybe`]);
    assert.equal((await callService(app, 'test.activateMenuItem', { id: 'rating.redo' })).ok, true);
    await waitForStored(app, folderId, all('keep'));
    // View → Show Unrated Photos, and Help → Keyboard Shortcuts.
    assert.equal((await callService(app, 'test.activateMenuItem', { id: 'filter.unrated' })).ok, true);
    await app.page.waitForFunction(() => document.querySelector('[data-testid="filter-unrated"]')?.getAttribute('aria-pressed') === 'true');
    assert.equal(await app.page.$eval('[data-testid="filter-unrated"]', (pill) => pill.textContent), 'UNRATED(0)');
    assert.equal((await callService(app, 'test.activateMenuItem', { id: 'app.shortcutSheet' })).ok, true);
    await app.page.waitForSelector('[data-testid="keyboard-sheet"]');
    await app.page.keyboard.press('Escape');
    await app.page.waitForSelector('[data-testid="keyboard-sheet"]', { hidden: true });
  });

  /** Presses the culling keys that would rate, step and filter, then waits past the write. */
  async function pressCullingKeys(page) {
    for (const key of ['Digit3', 'ArrowRight', 'KeyX', 'Digit1', 'End']) await page.keyboard.press(key);
    await pressChord(page, ['Alt', 'Digit3']);
    await pressChord(page, ['Control', 'KeyZ']);
    await sleep(1_200);
  }

  it('culling keys change nothing in the pairing view and the help view', async () => {
    const { page } = app;
    await page.click('[data-testid="filter-all"]');
    await page.keyboard.press('Home');
    await waitFor(page, position, `1 / ${COUNT}`);
    for (const view of ['Pairing', 'Help']) {
      await page.evaluate((name) => document.querySelector(`[data-testid="workflow-switcher"] button[aria-label="${name}"]`).click(), view);
      await page.waitForSelector(view === 'Pairing' ? '[data-testid="pairing-view"]' : '[data-testid="help-view"]');
      await pressCullingKeys(page);
      assert.deepEqual(await stored(app, folderId), all('keep'), view);
    }
    await page.evaluate(() => document.querySelector('[data-testid="workflow-switcher"] button[aria-label="Quick Select"]').click());
    await waitFor(page, position, `1 / ${COUNT}`);
    assert.equal(await page.$eval('[data-testid="filter-all"]', (pill) => pill.getAttribute('aria-pressed')), 'true');
  });

  it('culling keys change nothing while the preferences dialog is open, even after a click on an empty spot of it', async () => {
    const { page } = app;
    await pressChord(page, ['Control', 'Comma']);
    const dialog = await page.waitForSelector('[data-testid="preferences-dialog"]');
    const box = await dialog.boundingBox();
    await page.mouse.click(box.x + box.width - 40, box.y + box.height - 20);
    await pressCullingKeys(page);
    assert.deepEqual(await stored(app, folderId), all('keep'));
    await page.keyboard.press('Escape');
    await page.waitForSelector('[data-testid="preferences-dialog"]', { hidden: true });
    assert.equal(await position(page), `1 / ${COUNT}`);
  });

  it('pinning the info panel keeps the picture on screen: the narrower viewer shows the one it has', async () => {
    const { page } = app;
    await page.waitForFunction(() => document.querySelector('[data-testid="viewer-image"]')?.complete);
    const before = await page.$eval('[data-testid="viewer-image"]', (image) => image.src);
    // Every frame of the panel's slide must show a painted picture.
    await page.evaluate(() => {
      window.blankFrames = 0;
      const watch = (until) => {
        const image = document.querySelector('[data-testid="viewer-image"]');
        if (!image || !image.complete || image.naturalWidth === 0) window.blankFrames += 1;
        if (performance.now() < until) requestAnimationFrame(() => watch(until));
      };
      watch(performance.now() + 1_000);
    });
    await page.keyboard.press('KeyI');
    await sleep(1_200);
    assert.equal(await page.evaluate(() => window.blankFrames), 0);
    assert.equal(await page.$eval('[data-testid="viewer-image"]', (image) => image.src), before);
    await page.keyboard.press('KeyI');
  });

  it('? opens the keyboard sheet over the photo, and the keys do nothing behind it', async () => {
    const { page } = app;
    await pressChord(page, ['Shift', 'Slash']);
    await page.waitForSelector('[data-testid="keyboard-sheet"]');
    const keep = await page.$$eval('[data-testid="keyboard-sheet"] [data-command="rating.keep"] kbd', (keys) => keys.map((key) => key.textContent));
    assert.deepEqual(keep, ['1', 'F', 'Space']);
    await pressCullingKeys(page);
    assert.deepEqual(await stored(app, folderId), all('keep'));
    await page.keyboard.press('Escape');
    await page.waitForSelector('[data-testid="keyboard-sheet"]', { hidden: true });
    // Back on the culling screen the keys work again.
    await page.keyboard.press('Digit3');
    await waitForStored(app, folderId, [`${NAMES[0]}:reject`, ...all('keep').slice(1)]);
  });
});
