// Bursts in the real app: four frames of one body a few hundred milliseconds
// apart show as one stack in the filmstrip, unfolded and folded with a key;
// "keep this, reject the rest" rates the burst in one batch and undo takes
// the whole batch back; the burst opens in the compare view; a file whose preview does not decode stays a photo of
// its own and says why it has no analysis; the info panel shows the sharpness verdict and the
// histogram; the focus and clipping overlays of the detail view toggle; the
// grid folds the burst to one cell as the filmstrip does, and its keys and
// Shift ranges go over the shown cells; the folder sorts by sharpness and the
// "Possibly blurry" filter holds the blurred frames.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import {
  importPickedFolder,
  pressChord,
  runPaletteCommand,
  startPicking,
  stop,
  storedAssets,
  tempFolder,
  until,
  untilEqual,
} from './harness.js';
import { screenForTheseTests } from './screen.js';

// [file name, sharp, capture second, its thousandths]: the burst and one frame ten seconds later.
const FRAMES = [
  ['IMG_4001.jpg', false, '00', '100'],
  ['IMG_4002.jpg', true, '00', '400'],
  ['IMG_4003.jpg', false, '00', '700'],
  ['IMG_4004.jpg', false, '01', '000'],
  ['IMG_4010.jpg', true, '11', '000'],
];
/** A file that starts like a JPEG and holds nothing else: its preview does not decode, and it has no capture time. */
const BROKEN = 'IMG_4020.jpg';

/** Writes the frames: one noisy gradient, sharp or blurred, each with its capture time and the same body. */
function writeFrames(dir) {
  const sharp = `${dir}.sharp.jpg`;
  const soft = `${dir}.soft.jpg`;
  const run = (tool, args) => {
    const made = spawnSync(tool, args);
    assert.equal(made.status, 0, `${tool} failed: ${made.stderr}`);
  };
  run('convert', ['-size', '480x640', 'gradient:gray15-gray85', '-rotate', '90', '-attenuate', '0.8', '+noise', 'Gaussian', sharp]);
  run('convert', [sharp, '-blur', '0x3', soft]);
  for (const [name, isSharp, second, thousandths] of FRAMES) {
    const file = join(dir, name);
    copyFileSync(isSharp ? sharp : soft, file);
    run('exiv2', [
      '-M', 'set Exif.Image.Make Loupewise',
      '-M', 'set Exif.Image.Model Burst Body',
      '-M', `set Exif.Photo.DateTimeOriginal 2026:05:01 10:00:${second}`,
      '-M', `set Exif.Photo.SubSecTimeOriginal ${thousandths}`,
      file,
    ]);
  }
  rmSync(sharp);
  rmSync(soft);
  writeFileSync(join(dir, BROKEN), Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0, 16, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10]));
}

const xvfb = screenForTheseTests();
const tools = ['convert', 'exiv2'].filter((tool) => spawnSync(tool, ['--version']).error);

describe('bursts', { skip: tools.length > 0 && `needs ${tools.join(' and ')}` }, () => {
  const home = tempFolder();
  const photos = join(home.path, 'burst');
  const picks = join(home.path, 'picks.txt');
  let app;
  let folderId;

  const stored = async () => (await storedAssets(app, folderId)).map((asset) => [asset.fileName, asset.ratingTag]);
  /** The filmstrip's cells: [file index, its stack state, its count badge, sharpest mark]. */
  const cells = () =>
    app.page.$$eval('[data-testid="filmstrip-cell"]', (all) =>
      all.map((cell) => [
        Number(cell.dataset.index),
        cell.dataset.stack ?? null,
        cell.querySelector('[data-testid="stack-badge"]')?.textContent ?? null,
        cell.querySelector('[data-testid="sharpest-mark"]') !== null,
      ]),
    );
  const position = () => app.page.$eval('[data-testid="workspace-position"]', (element) => element.textContent);

  before(async () => {
    app = await startPicking({ display: xvfb.display, home, photos, picks, fill: writeFrames });
    folderId = await importPickedFolder(app);
  });
  after(async () => {
    if (app) await stop(app);
    home.remove();
  });

  it('shows the burst as one stack on its sharpest frame, which the photo on screen moves to', async () => {
    await untilEqual(cells, [
      [1, 'burst-folded', '4', true],
      [4, null, null, false],
      [5, null, null, false],
    ], 60_000);
    await untilEqual(position, '2 / 6');
  });

  it('steps over the folded frames, and E unfolds the stack', async () => {
    await app.page.keyboard.press('ArrowRight');
    await untilEqual(position, '5 / 6');
    await app.page.keyboard.press('ArrowLeft');
    await untilEqual(position, '2 / 6');
    await app.page.keyboard.press('KeyE');
    await untilEqual(async () => (await cells()).map(([index, stack]) => [index, stack]), [
      [0, 'burst-open'],
      [1, 'burst-open'],
      [2, 'burst-open'],
      [3, 'burst-open'],
      [4, null],
      [5, null],
    ]);
    await app.page.keyboard.press('ArrowRight');
    await untilEqual(position, '3 / 6');
  });

  it('"keep this, reject the rest" rates the burst in one batch, and undo takes it back as one step', async () => {
    await pressChord(app.page, ['Shift', 'KeyF']);
    await untilEqual(stored, [
      ['IMG_4001.jpg', 'reject'],
      ['IMG_4002.jpg', 'reject'],
      ['IMG_4003.jpg', 'keep'],
      ['IMG_4004.jpg', 'reject'],
      ['IMG_4010.jpg', 'none'],
      [BROKEN, 'none'],
    ]);
    // Auto-advance goes past the burst.
    await untilEqual(position, '5 / 6');
    await pressChord(app.page, ['Control', 'KeyZ']);
    await untilEqual(stored, [...FRAMES.map(([name]) => [name, 'none']), [BROKEN, 'none']]);
    await untilEqual(position, '3 / 6');
  });

  it('Shift+C compares the burst on screen, and Escape goes back to the loupe on the active (first) pane', async () => {
    await pressChord(app.page, ['Shift', 'KeyC']);
    await untilEqual(() => app.page.$$eval('[data-testid="compare-pane"]', (panes) => panes.length), 4);
    await app.page.keyboard.press('Escape');
    await app.page.waitForSelector('[data-testid="compare-view"]', { hidden: true });
    await untilEqual(position, '1 / 6');
  });

  it('the info panel calls the blurred frame possibly blurry and draws its histogram', async () => {
    await app.page.waitForSelector('[data-testid="info-panel"] [data-testid="possibly-blurry"]', { timeout: 60_000 });
    await app.page.waitForSelector('[data-testid="info-panel"] [data-testid="histogram"]');
  });

  it('says why a preview that does not decode has no analysis, and keeps it out of every stack', async () => {
    await app.page.keyboard.press('End');
    await untilEqual(position, '6 / 6');
    await app.page.waitForSelector('[data-testid="info-panel"] [data-testid="analysis-error"]', { timeout: 20_000 });
    await app.page.keyboard.press('Home');
    await untilEqual(position, '1 / 6');
    await app.page.keyboard.press('ArrowRight');
    await untilEqual(position, '2 / 6');
    await app.page.keyboard.press('ArrowRight');
    await untilEqual(position, '3 / 6');
  });

  it('O toggles the focus overlay of the detail view, J the clipping overlay', async () => {
    await app.page.$eval('[data-testid="viewer-image"]', (image) =>
      image.dispatchEvent(new MouseEvent('dblclick', { bubbles: true })),
    );
    await app.page.waitForSelector('[data-testid="detail-view"]');
    const overlay = () => app.page.$('[data-testid="focus-overlay"]').then((found) => found !== null);
    assert.equal(await overlay(), false);
    await app.page.keyboard.press('KeyO');
    await until(overlay, 'the focus overlay shows');
    await app.page.keyboard.press('KeyO');
    await until(async () => !(await overlay()), 'the focus overlay is gone');
    const clipping = () => app.page.$('[data-testid="detail-view"] [data-testid="clipping-overlay"]').then((found) => found !== null);
    await app.page.keyboard.press('KeyJ');
    await until(clipping, 'the clipping overlay shows');
    await app.page.keyboard.press('KeyJ');
    await until(async () => !(await clipping()), 'the clipping overlay is gone');
  });

  it('the grid folds the burst with E to one cell with its count, and Shift ranges take the shown cells only', async () => {
    await app.page.keyboard.press('Escape');
    await app.page.waitForSelector('[data-testid="detail-view"]', { hidden: true });
    await app.page.keyboard.press('KeyG');
    /** The grid's cells: [file name, its stack state, its count badge, sharpest mark, current]. */
    const gridCells = () =>
      app.page.$$eval('[data-testid="grid-cell"]', (all) =>
        all.map((cell) => [
          cell.querySelector('[data-testid="grid-file-name"]').textContent,
          cell.dataset.stack ?? null,
          cell.querySelector('[data-testid="stack-badge"]')?.textContent ?? null,
          cell.querySelector('[data-testid="sharpest-mark"]') !== null,
          cell.getAttribute('aria-current') === 'true',
        ]),
      );
    // Unfolded since E above; the photo on screen is the burst's third frame.
    await untilEqual(async () => (await gridCells()).map(([name, stack, , , current]) => [name, stack, current]), [
      ['IMG_4001.jpg', 'burst-open', false],
      ['IMG_4002.jpg', 'burst-open', false],
      ['IMG_4003.jpg', 'burst-open', true],
      ['IMG_4004.jpg', 'burst-open', false],
      ['IMG_4010.jpg', null, false],
      [BROKEN, null, false],
    ]);
    await app.page.keyboard.press('KeyE');
    await untilEqual(gridCells, [
      ['IMG_4002.jpg', 'burst-folded', '4', true, true],
      ['IMG_4010.jpg', null, null, false, false],
      [BROKEN, null, null, false, false],
    ]);
    await app.page.keyboard.press('ArrowRight');
    await untilEqual(position, '5 / 6');
    await app.page.keyboard.press('Home');
    await pressChord(app.page, ['Shift', 'End']);
    const selected = () =>
      app.page.$$eval('[data-testid="grid-cell"][aria-selected="true"] [data-testid="grid-file-name"]', (names) =>
        names.map((name) => name.textContent),
      );
    await untilEqual(selected, ['IMG_4002.jpg', 'IMG_4010.jpg', BROKEN]);
    await untilEqual(position, '6 / 6');
    await app.page.keyboard.press('KeyG');
    await app.page.waitForSelector('[data-testid="grid-view"]', { hidden: true });
  });

  it('sorts by sharpness from the Sort choice, and the palette shows the possibly blurry frames only', async () => {
    await app.page.keyboard.press('Escape');
    await app.page.waitForSelector('[data-testid="detail-view"]', { hidden: true });
    await app.page.select('[data-testid="sort-order"]', 'sharpness');
    // The two sharp frames (alike: by name), the three blurred ones, then the one with no analysis.
    await untilEqual(async () => (await storedAssets(app, folderId)).map((asset) => asset.fileName), [
      'IMG_4002.jpg', 'IMG_4010.jpg', 'IMG_4001.jpg', 'IMG_4003.jpg', 'IMG_4004.jpg', BROKEN,
    ]);
    const pill = () => app.page.$eval('[data-testid="filter-all"]', (element) => element.textContent);
    const pressed = () => app.page.$eval('[data-testid="filter-blurry"]', (element) => element.getAttribute('aria-pressed'));
    await runPaletteCommand(app.page, 'Show Possibly Blurry');
    await untilEqual(pressed, 'true');
    await untilEqual(pill, 'ALL(3)');
    await app.page.click('[data-testid="filter-blurry"]');
    await untilEqual(pressed, 'false');
    await untilEqual(pill, 'ALL(6)');
  });
});
