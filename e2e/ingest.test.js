// A card ingested in the real app: a card-like folder chosen as the source,
// the dialog's plan, the copy, the destination folder opened while files
// still land, and a rating given then still there once the copy has ended;
// and an ingest cancelled while it copies, which keeps the files that landed
// whole and leaves no partial file.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { appendFileSync, existsSync, mkdirSync, readFileSync, readdirSync, utimesSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { invoke, openTaskCenter, runPaletteCommand, start, stop, tempFolder, until, waitForText } from './harness.js';
import { screenForTheseTests } from './screen.js';

const xvfb = screenForTheseTests();
const PHOTOS = 24;
// Bytes after the picture's end, which viewers ignore: the copy takes a while.
const PADDING = 4 * 1024 * 1024;
const SHOT = new Date('2026-05-17T10:00:00Z');

/** A small real JPEG of one colour, padded to make the copy slower. */
function writeJpeg(file, colour, padding = PADDING) {
  const made = spawnSync('convert', ['-size', '64x48', `xc:${colour}`, file]);
  assert.equal(made.status, 0, `convert failed: ${made.stderr}`);
  appendFileSync(file, Buffer.alloc(padding, 0));
  utimesSync(file, SHOT, SHOT);
}

/** A card folder of `count` padded JPEGs in DCIM/100CANON. */
function writeCard(card, count, padding = PADDING) {
  const dcim = join(card, 'DCIM', '100CANON');
  mkdirSync(dcim, { recursive: true });
  for (let i = 1; i <= count; i++) writeJpeg(join(dcim, `IMG_${String(i).padStart(4, '0')}.JPG`), i % 2 ? 'red' : 'blue', padding);
  return dcim;
}

/** Opens the dialog and fills it in: the card (the next folder pick), the destination (the one after) and the job. */
async function fillInDialog(page, destination, job) {
  await runPaletteCommand(page, 'Ingest from card');
  await page.waitForSelector('[data-testid="ingest-dialog"]', { visible: true });
  await page.click('[data-testid="ingest-add-source"]');
  await page.waitForFunction(() => document.querySelector('[data-testid="ingest-sources"]')?.textContent.includes('EOS_DIGITAL'));
  await page.click('[data-testid="ingest-destination"] + button');
  await waitForText(page, '[data-testid="ingest-destination"]', destination);
  await page.type('[data-testid="ingest-job-name"]', job);
}

/** A temporary home with a card folder and a destination; `job` names the folder the photos go to. */
function cardSetting(job) {
  const home = tempFolder();
  const destination = join(home.path, 'Photos');
  return { home, card: join(home.path, 'EOS_DIGITAL'), destination, jobFolder: join(destination, '2026', `2026-05-17 ${job}`) };
}

/** Starts the app whose folder picks choose `setting`'s card, then its destination. */
async function startWithPicks({ home, card, destination }) {
  mkdirSync(destination);
  const picks = join(home.path, 'picks.txt');
  writeFileSync(picks, `${card}\n${destination}\n`);
  const app = await start({ display: xvfb.display, dataHome: home.path, env: { LOUPEWISE_TEST_FOLDER_PICKS: picks } });
  await app.page.waitForSelector('[data-testid="main-layout"]', { timeout: 30_000 });
  return app;
}

describe('ingest from a card', () => {
  const setting = cardSetting('derby');
  const { home, card, destination, jobFolder } = setting;
  let app;

  before(async () => {
    const dcim = writeCard(card, PHOTOS);
    writeFileSync(join(dcim, 'MVI_0100.MOV'), Buffer.alloc(1024, 1));
    app = await startWithPicks(setting);
  });
  after(async () => {
    if (app) await stop(app);
    home.remove();
  });

  it('plans the ingest in the dialog, opens the folder while it copies and keeps a rating given then', async () => {
    const { page } = app;
    await fillInDialog(page, destination, 'derby');

    // The plan: the photos without the video, and the first five names.
    await waitForText(page, '[data-testid="ingest-plan-counts"]', `${PHOTOS} photos and 0 videos, 101 MB`);
    const names = await page.$$eval('[data-testid="ingest-names"] li', (items) => items.map((item) => item.textContent));
    assert.deepEqual(names, [1, 2, 3, 4, 5].map((i) => `IMG_000${i}.JPG → ${join(jobFolder, `IMG_000${i}.JPG`)}`));

    await page.click('[data-testid="start-ingest"]');
    await waitForText(page, '[data-testid="workspace-folder"]', '2026-05-17 derby');
    await page.waitForFunction(() => /^1 \/ \d+$/.test(document.querySelector('[data-testid="workspace-position"]')?.textContent ?? ''));
    const landed = readdirSync(jobFolder).filter((name) => name.endsWith('.JPG')).length;
    const shown = await page.$eval('[data-testid="workspace-position"]', (element) => element.textContent);
    console.log(`# rated with ${landed} of ${PHOTOS} photos landed, ${shown} shown`);
    await page.keyboard.press('Digit1');

    // Every photo lands, the folder holds them all, and the rating stays.
    await until(async () => {
      const folders = (await invoke(app, 'list_folders', {})).value;
      const folder = folders.find((entry) => entry.rootPath === jobFolder);
      return folder?.totalCount === PHOTOS && folder.scanStatus === 'ready';
    }, 'every photo is in the library folder', 60_000);
    assert.ok(!existsSync(join(jobFolder, 'MVI_0100.MOV')), 'the video is left out');
    const folderId = (await invoke(app, 'list_folders', {})).value.find((entry) => entry.rootPath === jobFolder).id;
    await until(async () => {
      const assets = (await invoke(app, 'get_assets_window', { folderId, filter: 'keep', offset: 0, limit: 100 })).value;
      return assets.length === 1 && assets[0].fileName === 'IMG_0001.JPG';
    }, 'the rating is stored', 10_000).catch(async (error) => {
      const all = (await invoke(app, 'get_assets_window', { folderId, filter: 'all', offset: 0, limit: 100 })).value;
      console.log(all.map((asset) => `${asset.fileName}:${asset.ratingTag}`).join(' '));
      throw error;
    });
  });
});

describe('an ingest cancelled while it copies', () => {
  const COUNT = 30;
  const setting = cardSetting('heats');
  const { home, card, destination, jobFolder } = setting;
  let dcim;
  let app;

  before(async () => {
    // Large enough that the copy is still running when the cancel comes.
    dcim = writeCard(card, COUNT, 32 * 1024 * 1024);
    app = await startWithPicks(setting);
  });
  after(async () => {
    if (app) await stop(app);
    home.remove();
  });

  it('keeps the files that landed, each whole, and leaves no partial file', async () => {
    const { page } = app;
    await fillInDialog(page, destination, 'heats');
    await page.waitForSelector('[data-testid="start-ingest"]:not([disabled])');
    await page.click('[data-testid="start-ingest"]');
    await page.waitForSelector('[data-testid="ingest-dialog"]', { hidden: true });
    await openTaskCenter(page);
    const cancel = '[data-testid="active-task"][data-kind="ingest"] button';
    await page.waitForSelector(cancel);
    await until(async () => existsSync(jobFolder) && readdirSync(jobFolder).some((name) => name.endsWith('.JPG')), 'the first file lands', 30_000, 5);
    await page.click(cancel);
    await page.waitForFunction(() => document.body.textContent.includes('Ingest cancelled'), { timeout: 30_000 });

    const left = readdirSync(jobFolder).sort();
    console.log(`# ${left.length} of ${COUNT} files landed before the cancel`);
    assert.ok(left.length > 0 && left.length < COUNT, `${left.length} of ${COUNT} landed`);
    for (const name of left) {
      assert.match(name, /^IMG_\d{4}\.JPG$/, 'only whole photos, no temporary file');
      assert.ok(readFileSync(join(jobFolder, name)).equals(readFileSync(join(dcim, name))), `${name} is the card's file`);
    }
    await until(async () => {
      const folder = (await invoke(app, 'list_folders', {})).value.find((entry) => entry.rootPath === jobFolder);
      return folder?.totalCount === left.length && folder.scanStatus === 'ready';
    }, 'the library folder holds the files that landed', 30_000);
  });
});
