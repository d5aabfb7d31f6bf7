// Benchmark: the grid of a folder of 10,000 small JPEGs in the real app.
// Prints one line per figure, `name: value unit`:
//  - grid first paint: G pressed to the first cells painted (target < 150 ms);
//  - grid scroll frame gap p99: scrolling at 2 screens a second (target < 33 ms);
//  - grid screen pictures first / cached: a screen of cells jumped to, until
//    every visible cell shows its cell picture, the first time and once
//    loaded before (targets < 1000 ms and < 100 ms);
//  - grid memory: JS heap and the app's resident memory after 200 and after
//    2,000 scroll steps (target: within 10 %);
//  - compare step p95: the compare view's four panes stepped, by
//    bench-compare.js in an app of its own on 6000×4000 previews (target
//    < 60 ms); `--no-compare` leaves it out.
//
//   node bench-grid.js [--count 10000] [--no-compare]
//
// Needs the debug build (or $LOUPEWISE_BIN) and ImageMagick's convert.
import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { invoke, sleep, start, startXvfb, stop, tempFolder } from './harness.js';
import { percentile, treeMemoryText, treeResidentMb } from './stepping.js';

const { values } = parseArgs({
  options: { count: { type: 'string', default: '10000' }, 'no-compare': { type: 'boolean', default: false } },
});
const COUNT = Number(values.count);
const COLOURS = ['red', 'green', 'blue', 'orange', 'purple', 'teal', 'gray', 'gold'];

if (spawnSync('convert', ['-version']).status !== 0) {
  console.log('Skipped: ImageMagick (convert) is missing.');
  process.exit(0);
}

// Camera JPEGs carry a small picture in their EXIF block, which the grid shows first.
const withThumbnails = spawnSync('exiftool', ['-ver']).status === 0;
if (!withThumbnails) console.log('exiftool is missing: the photos carry no EXIF thumbnail, so cells first show the whole file.');

/** Writes `count` real 640×480 JPEGs (with a 160×120 EXIF thumbnail) into `dir`: copies of a few samples lying beside it. */
function writePhotos(dir, count) {
  mkdirSync(dir);
  const samples = COLOURS.map((colour) => {
    const file = `${dir}.${colour}.jpg`;
    const made = spawnSync('convert', ['-size', '640x480', `gradient:${colour}-white`, '-quality', '85', file]);
    if (made.status !== 0) throw new Error(`convert failed: ${made.stderr}`);
    if (withThumbnails) {
      const thumbnail = `${file}.thumb.jpg`;
      spawnSync('convert', [file, '-resize', '160x120', thumbnail]);
      const put = spawnSync('exiftool', ['-q', '-overwrite_original', `-ThumbnailImage<=${thumbnail}`, file]);
      if (put.status !== 0) throw new Error(`exiftool failed: ${put.stderr}`);
    }
    return file;
  });
  for (let i = 0; i < count; i++) copyFileSync(samples[i % samples.length], join(dir, `IMG_${String(i).padStart(5, '0')}.jpg`));
}

/** In the page: resolves with the ms from `t0` until every visible cell shows its cell picture. */
function untilScreenPictured(page, t0) {
  return page.evaluate(async (t0) => {
    const frame = () => new Promise((done) => requestAnimationFrame(() => done()));
    for (;;) {
      const grid = document.querySelector('[role="grid"]').getBoundingClientRect();
      const visible = [...document.querySelectorAll('[data-testid="grid-cell"]')].filter((cell) => {
        const box = cell.getBoundingClientRect();
        return box.bottom > grid.top && box.top < grid.bottom;
      });
      if (visible.length > 0 && visible.every((cell) => cell.dataset.picture === 'cell' && cell.querySelector('img')?.complete)) {
        await frame();
        return performance.now() - t0;
      }
      await frame();
    }
  }, t0);
}

/** In the page: jumps the grid to `fraction` of its height; resolves with the page clock at the jump. */
const jumpTo = (page, fraction) =>
  page.evaluate((fraction) => {
    const grid = document.querySelector('[role="grid"]');
    grid.scrollTop = Math.floor(grid.scrollHeight * fraction);
    grid.dispatchEvent(new Event('scroll'));
    return performance.now();
  }, fraction);

async function pageHeapMb(session) {
  await session.send('HeapProfiler.collectGarbage');
  return (await session.send('Runtime.getHeapUsage')).usedSize / 1048576;
}

const home = tempFolder('loupewise-bench-');
const big = join(home.path, 'big');
const picks = join(home.path, 'picks.txt');
console.log(`Writing ${COUNT} JPEGs…`);
writePhotos(big, COUNT);
writeFileSync(picks, `${big}\n`);

const xvfb = await startXvfb();
const app = await start({ display: xvfb.display, dataHome: home.path, env: { LOUPEWISE_TEST_FOLDER_PICKS: picks } });
try {
  const { page } = app;
  await page.waitForSelector('[data-testid="main-layout"]', { timeout: 30_000 });
  await page.evaluate(() => {
    window.bench = {};
    window.loupewise.listen('pipeline://completed', () => (window.bench.previewsDone = true));
  });
  const folderId = (await invoke(app, 'select_library_folder', {})).value.id;
  await invoke(app, 'start_folder_scan', { folderId });
  await page.waitForFunction((count) => document.querySelector('[data-testid="workspace-position"]')?.textContent === `1 / ${count}`, {
    timeout: 600_000,
    polling: 200,
  }, COUNT);
  await page.waitForFunction(() => window.bench.previewsDone, { timeout: 600_000, polling: 500 });
  await sleep(2000);

  const firstPaint = await page.evaluate(async () => {
    const frame = () => new Promise((done) => requestAnimationFrame(() => done()));
    const t0 = performance.now();
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'g', code: 'KeyG', bubbles: true }));
    while (!document.querySelector('[data-testid="grid-cell"] img')) await frame();
    await frame();
    return performance.now() - t0;
  });
  console.log(`grid first paint: ${firstPaint.toFixed(0)} ms`);
  await sleep(1500);

  const gaps = await page.evaluate(async () => {
    const grid = document.querySelector('[role="grid"]');
    const perMs = (2 * grid.clientHeight) / 1000;
    const gaps = [];
    let last = performance.now();
    const end = last + 5000;
    await new Promise((done) => {
      const tick = (now) => {
        gaps.push(now - last);
        grid.scrollTop += perMs * (now - last);
        last = now;
        if (now < end) requestAnimationFrame(tick);
        else done();
      };
      requestAnimationFrame(tick);
    });
    return gaps.slice(1);
  });
  console.log(`grid scroll frame gap p99: ${percentile(gaps, 99).toFixed(1)} ms`);

  const first = await untilScreenPictured(page, await jumpTo(page, 0.6));
  console.log(`grid screen pictures first: ${first.toFixed(0)} ms`);
  await jumpTo(page, 0.2);
  await sleep(1500);
  const cached = await untilScreenPictured(page, await jumpTo(page, 0.6));
  console.log(`grid screen pictures cached: ${cached.toFixed(0)} ms`);

  const session = await page.createCDPSession();
  const scrollSteps = (steps) =>
    page.evaluate(async (steps) => {
      const frame = () => new Promise((done) => requestAnimationFrame(() => done()));
      const grid = document.querySelector('[role="grid"]');
      for (let step = 0; step < steps; step += 1) {
        const span = grid.scrollHeight - grid.clientHeight;
        grid.scrollTop = (grid.scrollTop + grid.clientHeight / 2) % span;
        await frame();
      }
    }, steps);
  await scrollSteps(200);
  await sleep(1000);
  const heap200 = await pageHeapMb(session);
  const rss200 = treeResidentMb(app.child.pid);
  console.log(`  by process after 200 steps: ${treeMemoryText(app.child.pid)}`);
  await scrollSteps(800);
  await sleep(1000);
  console.log(`  by process after 1000 steps: ${treeMemoryText(app.child.pid)}`);
  await scrollSteps(1000);
  await sleep(1000);
  const heap2000 = await pageHeapMb(session);
  const rss2000 = treeResidentMb(app.child.pid);
  console.log(`grid JS heap after 200 steps: ${heap200.toFixed(1)} MB`);
  console.log(`grid JS heap after 2000 steps: ${heap2000.toFixed(1)} MB`);
  console.log(`grid app resident after 200 steps: ${rss200.toFixed(0)} MB`);
  console.log(`grid app resident after 2000 steps: ${rss2000.toFixed(0)} MB`);
  console.log(`  by process after 2000 steps: ${treeMemoryText(app.child.pid)}`);
  // What the engine gives back when told memory is short: its caches, not what the page holds.
  await session.send('Memory.simulatePressureNotification', { level: 'critical' });
  await sleep(2000);
  console.log(`  by process after a memory pressure signal: ${treeMemoryText(app.child.pid)}`);
} finally {
  await stop(app);
  await xvfb.stop();
  home.remove();
}

// The compare view steps previews of camera size, not the grid's small files.
if (!values['no-compare']) {
  const compared = spawnSync(process.execPath, [join(import.meta.dirname, 'bench-compare.js')], { stdio: 'inherit' });
  if (compared.status !== 0) process.exitCode = compared.status ?? 1;
}
