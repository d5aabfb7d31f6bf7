// Culling in the real app: a generated folder imported through the scripted
// folder picker, stepped with the arrow keys, rated with the keys (written
// in one batch), filtered to the keeps, the keeps exported, and found again
// after a restart; and the scan and preview tasks of an import as the task
// center shows them.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { appendFileSync, copyFileSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { invoke, openTaskCenter, sleep, start, startPicking, stop, tempFolder, waitForText } from './harness.js';
import { screenForTheseTests } from './screen.js';

const COLOURS = ['red', 'green', 'blue', 'orange'];

/**
 * `jpeg` with an APP1 "Exif" segment after its start marker whose IFD1
 * holds `thumbnail`, as cameras store it: a little-endian TIFF with an empty
 * IFD0 linking to an IFD1 of two entries (offset and length), the
 * thumbnail right after it.
 */
function withExifThumbnail(jpeg, thumbnail) {
  const tiff = Buffer.alloc(44);
  tiff.write('II', 0, 'latin1');
  tiff.writeUInt16LE(42, 2);
  tiff.writeUInt32LE(8, 4); // IFD0
  tiff.writeUInt16LE(0, 8);
  tiff.writeUInt32LE(14, 10); // IFD1
  tiff.writeUInt16LE(2, 14);
  [
    [0x0201, 44],
    [0x0202, thumbnail.length],
  ].forEach(([tag, value], i) => {
    const at = 16 + 12 * i;
    tiff.writeUInt16LE(tag, at);
    tiff.writeUInt16LE(4, at + 2); // LONG
    tiff.writeUInt32LE(1, at + 4);
    tiff.writeUInt32LE(value, at + 8);
  });
  tiff.writeUInt32LE(0, 40);
  const body = Buffer.concat([Buffer.from('Exif\0\0', 'latin1'), tiff, thumbnail]);
  const header = Buffer.from([0xff, 0xe1, (body.length + 2) >> 8, (body.length + 2) & 0xff]);
  return Buffer.concat([jpeg.subarray(0, 2), header, body, jpeg.subarray(2)]);
}

/**
 * Writes one small real JPEG per colour into `dir`: a.jpg, b.jpg, …; a.jpg
 * carries a 16×12 EXIF thumbnail, as camera files do.
 */
function writePhotos(dir) {
  COLOURS.forEach((colour, i) => {
    const file = join(dir, `${String.fromCharCode(97 + i)}.jpg`);
    const made = spawnSync('convert', ['-size', '64x48', `xc:${colour}`, file]);
    assert.equal(made.status, 0, `convert failed: ${made.stderr}`);
  });
  const thumbnail = spawnSync('convert', ['-size', '16x12', 'xc:white', 'jpeg:-']);
  assert.equal(thumbnail.status, 0, `convert failed: ${thumbnail.stderr}`);
  const first = join(dir, 'a.jpg');
  writeFileSync(first, withExifThumbnail(readFileSync(first), thumbnail.stdout));
}

/** Writes `count` copies of one small real JPEG into `dir` (the original lies beside it). */
function writeCopies(dir, count) {
  const sample = `${dir}.sample.jpg`;
  const made = spawnSync('convert', ['-size', '64x48', 'gradient:teal-white', sample]);
  assert.equal(made.status, 0, `convert failed: ${made.stderr}`);
  for (let i = 0; i < count; i++) copyFileSync(sample, join(dir, `IMG_${String(i).padStart(4, '0')}.jpg`));
}

const text = (page, selector) => page.$eval(selector, (element) => element.textContent);

async function ratings(app, folderId) {
  const answer = await invoke(app, 'get_assets_window', { folderId, filter: 'all', offset: 0, limit: 100 });
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value.map((asset) => `${asset.fileName}:${asset.ratingTag}`);
}

const xvfb = screenForTheseTests();

describe('culling a folder', () => {
  const home = tempFolder();
  const photos = join(home.path, 'shoot');
  const picks = join(home.path, 'picks.txt');
  let app;
  let folderId;

  before(async () => {
    app = await startPicking({ display: xvfb.display, home, photos, picks, fill: writePhotos });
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

  it("shows a camera file's EXIF thumbnail in the filmstrip and the file itself in the viewer", async () => {
    const { page } = app;
    const widths = () =>
      page.$$eval('[data-testid="filmstrip-cell"] img', (all) => all.map((img) => (img.complete ? img.naturalWidth : 0)));
    await page
      .waitForFunction(
        () => [...document.querySelectorAll('[data-testid="filmstrip-cell"] img')].filter((img) => img.naturalWidth > 0).length === 4,
        { timeout: 30_000 },
      )
      .catch(() => {});
    assert.deepEqual(await widths(), [16, 64, 64, 64]);
    await page.waitForFunction(() => document.querySelector('[data-testid="viewer-image"]')?.naturalWidth === 64);
  });

  it('steps with the arrow keys and writes quick ratings together', async () => {
    const { page } = app;
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowLeft');
    await waitForText(page, '[data-testid="workspace-position"]', '2 / 4');
    // The photo on screen is the one seen and clicked; the ones painted ahead stay invisible beneath it.
    const seen = await page.evaluate(() => {
      const image = document.querySelector('[data-testid="viewer-image"]');
      const box = image.getBoundingClientRect();
      const ahead = [...document.querySelectorAll('[data-testid="viewer-ahead"]')];
      return {
        onTop: document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2) === image,
        asset: image.alt,
        aheadOpacity: ahead.map((layer) => getComputedStyle(layer).opacity),
      };
    });
    assert.deepEqual(seen, { onTop: true, asset: 'b.jpg', aheadOpacity: seen.aheadOpacity.map(() => '0') });
    assert.ok(seen.aheadOpacity.length > 0);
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

  it('Ctrl+Z takes back the last rating in the catalogue', async () => {
    const { page } = app;
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyZ');
    await page.keyboard.up('Control');
    await sleep(1500);
    assert.deepEqual(await ratings(app, folderId), ['a.jpg:none', 'b.jpg:keep', 'c.jpg:keep', 'd.jpg:none']);
    await page.keyboard.press('KeyX');
    await sleep(1500);
    assert.deepEqual(await ratings(app, folderId), ['a.jpg:none', 'b.jpg:keep', 'c.jpg:keep', 'd.jpg:reject']);
  });

  it('filters to the keeps with their count, staying as near as it can to the photo on screen', async () => {
    const { page } = app;
    await waitForText(page, '[data-testid="filter-keep"]', 'KEEP(2)');
    // d (rejected) is not a keep and nothing follows it: the keep before it, c.
    await page.click('[data-testid="filter-keep"]');
    await waitForText(page, '[data-testid="workspace-position"]', '2 / 2');
    await page.keyboard.press('ArrowLeft');
    await waitForText(page, '[data-testid="workspace-position"]', '1 / 2');
    await page.keyboard.press('ArrowRight');
    await waitForText(page, '[data-testid="workspace-position"]', '2 / 2');
    const cells = await page.$$eval('[data-testid="filmstrip-cell"]', (all) => all.length);
    assert.equal(cells, 2);
  });

  it('exports exactly the keeps to the picked folder and shows the export as a finished task', async () => {
    const { page } = app;
    const target = join(home.path, 'keeps');
    mkdirSync(target);
    appendFileSync(picks, `${target}\n`);
    await page.click('[data-testid="export-keeps"]');
    await page.waitForFunction(() => document.body.textContent.includes('Export complete: 2 files'), { timeout: 30_000 });
    assert.deepEqual(readdirSync(target).sort(), ['b.jpg', 'c.jpg']);
    for (const name of ['b.jpg', 'c.jpg']) assert.deepEqual(readFileSync(join(target, name)), readFileSync(join(photos, name)));
    await openTaskCenter(page);
    const task = await page.waitForSelector('[data-testid="recent-task"][data-kind="export"]');
    assert.equal(await task.evaluate((item) => item.dataset.status), 'completed');
    assert.match(await task.evaluate((item) => item.textContent), /Export keeps/);
    await page.keyboard.press('Escape');
    await page.waitForSelector('[data-testid="task-center"]', { hidden: true });
  });

  it('an export whose copies fail is told as an error naming how many and why, with the files in the task center', async () => {
    const { page } = app;
    const target = join(home.path, 'keeps-failing');
    mkdirSync(target);
    // b.jpg becomes a FIFO (refused as not a regular file), c.jpg is gone.
    const saved = Object.fromEntries(['b.jpg', 'c.jpg'].map((name) => [name, readFileSync(join(photos, name))]));
    rmSync(join(photos, 'b.jpg'));
    rmSync(join(photos, 'c.jpg'));
    assert.equal(spawnSync('mkfifo', [join(photos, 'b.jpg')]).status, 0);
    try {
      appendFileSync(picks, `${target}\n`);
      // The top bar, still in from the last test, lies over the workspace bar until the pointer enters and leaves it.
      await page.mouse.move(400, 1);
      await page.mouse.move(400, 400);
      await page.waitForFunction(() => {
        const button = document.querySelector('[data-testid="export-keeps"]');
        const box = button.getBoundingClientRect();
        return button.contains(document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2));
      });
      await page.click('[data-testid="export-keeps"]');
      await page.waitForFunction(() => document.body.textContent.includes('2 files could not be copied'), { timeout: 30_000 });
      assert.ok(await page.evaluate(() => document.body.textContent.includes('b.jpg: Not a regular file')));
      assert.deepEqual(readdirSync(target), []);
      await openTaskCenter(page);
      const task = await page.waitForSelector('[data-testid="recent-task"][data-kind="export"][data-status="failed"]');
      await task.evaluate((item) => item.querySelector('summary').click());
      const files = await task.$$eval('[data-testid="failed-files"] li', (rows) => rows.map((row) => row.textContent));
      assert.deepEqual(files, ['b.jpg: Not a regular file', `c.jpg: File not found: ${join(photos, 'c.jpg')}`]);
      await page.keyboard.press('Escape');
      await page.waitForSelector('[data-testid="task-center"]', { hidden: true });
    } finally {
      rmSync(join(photos, 'b.jpg'));
      for (const [name, bytes] of Object.entries(saved)) writeFileSync(join(photos, name), bytes);
    }
  });

  it('comes back to the same folder, filter and photo after a restart', async () => {
    await sleep(1500);
    await stop(app);
    app = await start({ display: xvfb.display, dataHome: home.path, env: { LOUPEWISE_TEST_FOLDER_PICKS: picks } });
    await waitForText(app.page, '[data-testid="workspace-position"]', '2 / 2');
    assert.equal(await app.page.$eval('[data-testid="filter-keep"]', (pill) => pill.getAttribute('aria-pressed')), 'true');
  });
});

describe('the tasks of an import', () => {
  const home = tempFolder();
  const photos = join(home.path, 'big shoot');
  const picks = join(home.path, 'picks.txt');
  // Enough files that the scan lasts several frames, so its running state is drawn.
  const COUNT = 3000;
  let app;

  before(async () => {
    app = await startPicking({ display: xvfb.display, home, photos, picks, fill: (dir) => writeCopies(dir, COUNT) });
  });
  after(async () => {
    if (app) await stop(app);
    home.remove();
  });

  it('lists the scan and the preview task while they run and as finished once done', async () => {
    const { page } = app;
    await openTaskCenter(page);
    // Every state of a task the task center draws, as "status kind title [count]".
    await page.evaluate(() => {
      window.seenTasks = new Set();
      const center = document.querySelector('[data-testid="task-center"]');
      const record = () => {
        for (const item of center.querySelectorAll('[data-testid="active-task"]'))
          window.seenTasks.add(
            `running ${item.dataset.kind} ${item.querySelector('.font-semibold').textContent} ${item.querySelector('[data-testid="task-count"]').textContent}`,
          );
        for (const item of center.querySelectorAll('[data-testid="recent-task"]'))
          window.seenTasks.add(`${item.dataset.status} ${item.dataset.kind} ${item.querySelector('.font-semibold').textContent}`);
      };
      new MutationObserver(record).observe(center, { subtree: true, childList: true, characterData: true });
    });
    const picked = await invoke(app, 'select_library_folder', {});
    assert.equal(picked.ok, true, JSON.stringify(picked));
    assert.equal((await invoke(app, 'start_folder_scan', { folderId: picked.value.id })).ok, true);
    await page.waitForFunction(
      () =>
        ['scan', 'preview'].every((kind) =>
          document.querySelector(`[data-testid="recent-task"][data-kind="${kind}"][data-status="completed"]`),
        ),
      { timeout: 120_000 },
    );
    const seen = await page.evaluate(() => [...window.seenTasks]);
    assert.ok(seen.some((state) => /^running scan Scan \d+ \/ \?$/.test(state)), seen.join('\n'));
    assert.ok(seen.some((state) => new RegExp(`^running preview Preview \\d+ / ${COUNT}$`).test(state)), seen.join('\n'));
    assert.ok(seen.includes('completed scan Scan'), seen.join('\n'));
    assert.ok(seen.includes('completed preview Preview'), seen.join('\n'));
    assert.equal(await page.$('[data-testid="task-center"] [data-testid="active-task"]'), null);
    await waitForText(page, '[data-testid="workspace-position"]', `1 / ${COUNT}`);
  });
});
