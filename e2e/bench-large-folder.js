// Benchmark: a folder of 10,000 small JPEGs in the real app. Prints
//  - the time from the scan's completion to the list loaded and the first
//    photo painted, and from opening the folder with the folder key (after a
//    restart, so nothing is cached) to the same (target: within 1 s);
//  - the filmstrip cells drawn at the start and in the middle of the list
//    (target: about 40, whatever the folder size);
//  - the JS heap, DOM nodes and the app's resident memory before and after
//    stepping through 1,000 photos (target: flat).
//
//   node bench-large-folder.js [--count 10000] [--steps 1000]
//
// Needs the debug build (or $LOUPEWISE_BIN) and ImageMagick's convert.
import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { invoke, sleep, start, startXvfb, stop, tempFolder } from './harness.js';
import { percentile, timeSteps, treeResidentMb } from './stepping.js';

const { values } = parseArgs({
  options: { count: { type: 'string', default: '10000' }, steps: { type: 'string', default: '1000' } },
});
const COUNT = Number(values.count);
const STEPS = Number(values.steps);
const COLOURS = ['red', 'green', 'blue', 'orange', 'purple', 'teal', 'gray', 'gold'];

if (spawnSync('convert', ['-version']).status !== 0) {
  console.log('Skipped: ImageMagick (convert) is missing.');
  process.exit(0);
}

/** Writes `count` real 160×120 JPEGs into `dir`: copies of a few samples lying beside it. */
function writePhotos(dir, count) {
  mkdirSync(dir);
  const samples = COLOURS.map((colour) => {
    const file = `${dir}.${colour}.jpg`;
    const made = spawnSync('convert', ['-size', '160x120', `gradient:${colour}-white`, '-quality', '80', file]);
    if (made.status !== 0) throw new Error(`convert failed: ${made.stderr}`);
    return file;
  });
  for (let i = 0; i < count; i++) copyFileSync(samples[i % samples.length], join(dir, `IMG_${String(i).padStart(5, '0')}.jpg`));
}

/** JS heap (after a garbage collection) and DOM nodes of the page. */
async function pageMemory(session) {
  await session.send('HeapProfiler.collectGarbage');
  const { usedSize } = await session.send('Runtime.getHeapUsage');
  const { metrics } = await session.send('Performance.getMetrics');
  const nodes = metrics.find((metric) => metric.name === 'Nodes')?.value ?? NaN;
  return { heapMb: usedSize / 1048576, nodes };
}

/**
 * In the page: waits (frame by frame) until the viewer paints photo 1 of a
 * list of `count` and resolves with the times, from `since` (a page clock
 * value, or the window.bench field of that name), at which the position
 * first read "1 / count" and the photo was painted.
 */
function waitForFirstPhoto(page, count, since) {
  return page.evaluate(
    async (count, since) => {
      const frame = () => new Promise((done) => requestAnimationFrame(() => done()));
      const t0 = () => (typeof since === 'number' ? since : window.bench[since]);
      let listed = null;
      for (;;) {
        if (listed === null && document.querySelector('[data-testid="workspace-position"]')?.textContent === `1 / ${count}`)
          listed = performance.now();
        const image = document.querySelector('[data-testid="viewer-image"]');
        if (listed !== null && t0() !== undefined && image?.complete && image.naturalWidth > 0) {
          await frame();
          return { listed: listed - t0(), painted: performance.now() - t0() };
        }
        await frame();
      }
    },
    count,
    since,
  );
}

const cellsDrawn = (page) =>
  page.evaluate(() => ({
    cells: document.querySelectorAll('[data-testid="filmstrip-cell"]').length,
    width: document.querySelector('[data-testid="filmstrip"]')?.clientWidth ?? 0,
  }));

const ms = (value) => `${value.toFixed(0)} ms`;

const home = tempFolder('loupewise-bench-');
const big = join(home.path, 'big');
const small = join(home.path, 'small');
const picks = join(home.path, 'picks.txt');
console.log(`Writing ${COUNT} JPEGs…`);
writePhotos(big, COUNT);
writePhotos(small, 1);
writeFileSync(picks, `${big}\n${small}\n`);

const xvfb = await startXvfb();
let app = await start({ display: xvfb.display, dataHome: home.path, env: { LOUPEWISE_TEST_FOLDER_PICKS: picks } });
try {
  await app.page.waitForSelector('[data-testid="main-layout"]', { timeout: 30_000 });
  await app.page.evaluate(() => {
    window.bench = {};
    window.loupewise.listen('scan://started', () => (window.bench.scanStarted ??= performance.now()));
    window.loupewise.listen('scan://completed', () => (window.bench.scanCompleted ??= performance.now()));
    window.loupewise.listen('pipeline://completed', () => (window.bench.previewsDone = true));
  });
  const bigId = (await invoke(app, 'select_library_folder', {})).value.id;
  await invoke(app, 'start_folder_scan', { folderId: bigId });
  const afterScan = await waitForFirstPhoto(app.page, COUNT, 'scanCompleted');
  const scan = await app.page.evaluate(() => window.bench.scanCompleted - window.bench.scanStarted);
  console.log(`Scan of ${COUNT} files (started to completed): ${ms(scan)}`);
  console.log(`After the scan completes: list shown ${ms(afterScan.listed)}, first photo painted ${ms(afterScan.painted)} (target < 1000 ms)`);

  // A second folder, then back to the first after a restart: the folder key opens it with nothing cached.
  const smallId = (await invoke(app, 'select_library_folder', {})).value.id;
  await invoke(app, 'start_folder_scan', { folderId: smallId });
  await app.page.waitForFunction(() => window.bench.previewsDone, { timeout: 600_000, polling: 500 });
  await app.page.keyboard.press('ArrowUp');
  await app.page.waitForFunction(() => document.querySelector('[data-testid="workspace-position"]')?.textContent === '1 / 1');
  await sleep(1500); // the workspace autosave
  await stop(app);
  app = await start({ display: xvfb.display, dataHome: home.path, env: { LOUPEWISE_TEST_FOLDER_PICKS: picks } });
  await app.page.waitForFunction(() => document.querySelector('[data-testid="workspace-position"]')?.textContent === '1 / 1', {
    timeout: 60_000,
  });
  await sleep(1000);
  const t0 = await app.page.evaluate(() => {
    const t0 = performance.now();
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowDown', code: 'ArrowDown', bubbles: true }));
    return t0;
  });
  const opened = await waitForFirstPhoto(app.page, COUNT, t0);
  console.log(`Opening the folder with the folder key: list shown ${ms(opened.listed)}, first photo painted ${ms(opened.painted)} (target < 1000 ms)`);
  const listCall = await app.page.evaluate(async (folderId) => {
    const t0 = performance.now();
    const list = await window.loupewise.invoke('get_assets_window', { folderId, filter: 'all', offset: 0, limit: 10000 });
    const call = performance.now() - t0;
    const text = JSON.stringify(list);
    const t1 = performance.now();
    JSON.parse(text);
    return { call, mb: text.length / 1048576, parse: performance.now() - t1 };
  }, bigId);
  console.log(
    `  the same get_assets_window alone, called from the page: ${ms(listCall.call)} ` +
      `(answer ${listCall.mb.toFixed(1)} MB, of which parsing it takes ${ms(listCall.parse)})`,
  );

  const atStart = await cellsDrawn(app.page);
  console.log(`Filmstrip cells drawn at photo 1: ${atStart.cells} (strip ${atStart.width} px wide; target about 40)`);

  await sleep(2000);
  const session = await app.page.createCDPSession();
  await session.send('Performance.enable');
  const before = await pageMemory(session);
  const rssBefore = treeResidentMb(app.child.pid);
  const times = await timeSteps(app.page, STEPS);
  await sleep(2000);
  const after = await pageMemory(session);
  const rssAfter = treeResidentMb(app.child.pid);
  const middle = await cellsDrawn(app.page);
  console.log(`Filmstrip cells drawn at photo ${STEPS + 1}: ${middle.cells}`);
  console.log(`Stepping through ${STEPS} photos: key press to paint p50 ${ms(percentile(times, 50))}, p95 ${ms(percentile(times, 95))}`);
  console.log(
    `Memory before → after ${STEPS} steps (target: flat): JS heap ${before.heapMb.toFixed(1)} → ${after.heapMb.toFixed(1)} MB, ` +
      `DOM nodes ${before.nodes} → ${after.nodes}, app resident ${rssBefore.toFixed(0)} → ${rssAfter.toFixed(0)} MB`,
  );
} finally {
  await stop(app);
  await xvfb.stop();
  home.remove();
}
