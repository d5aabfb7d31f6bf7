// Benchmark: key press to painted photo while stepping through a folder of
// large previews. Prints p50, p95, p99 and the worst step over 100 steps at
// two paces (target: p95 under 40 ms and no step over 100 ms): 150 ms on
// each photo, and 400 ms, where the filmstrip catches up with the photo on
// screen between steps. Then steps 1,000 times without pause, back and forth
// through the folder, and prints the app's resident memory before and after;
// and, when the release build's fit_rendition_bench is next to the app, the
// time to make one viewer rendition of these previews.
//
//   node bench-stepping.js [--count 210] [--preview 6000x4000]
//
// Needs the debug build (or $LOUPEWISE_BIN) and ../shared/tools/make_corpus.py
// (with ImageMagick); says so and ends when the corpus tool is missing.
import { spawnSync } from 'node:child_process';
import { existsSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { appBinary, invoke, sleep, start, startXvfb, stop, tempFolder } from './harness.js';
import { percentile, timeSteps, treeResidentMb, worst } from './stepping.js';

const { values } = parseArgs({
  options: { count: { type: 'string', default: '210' }, preview: { type: 'string', default: '6000x4000' } },
});
const STEPS = 100;
const MEMORY_STEPS = 1000;
const PACES_MS = [150, 400];
const corpusTool = resolve(dirname(fileURLToPath(import.meta.url)), '../../shared/tools/make_corpus.py');
if (!existsSync(corpusTool)) {
  console.log(`Skipped: ${corpusTool} is missing.`);
  process.exit(0);
}

const home = tempFolder('loupewise-bench-');
const photos = join(home.path, 'corpus');
const made = spawnSync('python3', [corpusTool, photos, '--count', values.count, '--kinds', 'jpg', '--preview', values.preview], {
  stdio: 'inherit',
});
if (made.status !== 0) throw new Error('make_corpus.py failed');
const picks = join(home.path, 'picks.txt');
writeFileSync(picks, `${photos}\n`);

const xvfb = await startXvfb();
const app = await start({ display: xvfb.display, dataHome: home.path, env: { LOUPEWISE_TEST_FOLDER_PICKS: picks } });
try {
  const picked = await invoke(app, 'select_library_folder', {});
  const folderId = picked.value.id;
  await invoke(app, 'start_folder_scan', { folderId });
  // Wait until the previews of the first steps exist, so the measure is stepping, not extraction.
  for (;;) {
    const needed = Number(values.count);
    const list = await invoke(app, 'get_assets_window', { folderId, filter: 'all', offset: 0, limit: needed });
    if (list.ok && list.value.length >= needed && list.value.every((asset) => asset.previewCachePath)) break;
    await invoke(app, 'flush_preview_results', {});
    await sleep(1000);
  }
  await app.page.reload();
  await app.page.waitForFunction(() => document.querySelector('[data-testid="viewer-image"]')?.complete, { timeout: 60_000 });
  await sleep(2000);

  // A photographer looks at each photo for a moment.
  const ms = (value) => `${value.toFixed(1)} ms`;
  const rssStart = treeResidentMb(app.child.pid);
  console.log(`Key press to paint over ${STEPS} steps (${values.preview} previews):`);
  for (const pace of PACES_MS) {
    const times = await timeSteps(app.page, STEPS, pace);
    console.log(
      `  ${pace} ms on each photo: p50 ${ms(percentile(times, 50))}, p95 ${ms(percentile(times, 95))}, ` +
        `p99 ${ms(percentile(times, 99))}, worst ${ms(worst(times))} (target p95 < 40 ms, no step over 100 ms)`,
    );
  }

  // Memory: back and forth over the folder's photos, as fast as they paint.
  const count = Number(values.count);
  const rssBefore = treeResidentMb(app.child.pid);
  const back = await timeSteps(app.page, count - 1 - STEPS * PACES_MS.length, 0);
  const sweeps = [...back];
  for (let key = 'ArrowLeft'; sweeps.length < MEMORY_STEPS; key = key === 'ArrowLeft' ? 'ArrowRight' : 'ArrowLeft')
    sweeps.push(...(await timeSteps(app.page, Math.min(count - 1, MEMORY_STEPS - sweeps.length), 0, key)));
  await sleep(2000);
  const rssAfter = treeResidentMb(app.child.pid);
  console.log(
    `App resident memory: ${rssStart.toFixed(0)} MB at the first photo, ${rssBefore.toFixed(0)} MB after the paced steps, ` +
      `${rssAfter.toFixed(0)} MB after ${sweeps.length} more without pause ` +
      `(those steps: p50 ${ms(percentile(sweeps, 50))}, p95 ${ms(percentile(sweeps, 95))}, worst ${ms(worst(sweeps))})`,
  );

  // The rendition time, by the shell's codec on the same previews at the viewer's size.
  const fit = await app.page.evaluate(() => new URL(document.querySelector('[data-testid="viewer-image"]').src).searchParams.get('fit'));
  const renditionBench = resolve(dirname(appBinary), '../bench/fit_rendition_bench');
  if (fit && existsSync(renditionBench)) {
    const list = await invoke(app, 'get_assets_window', { folderId, filter: 'all', offset: 0, limit: 40 });
    const previews = list.value.map((asset) => asset.previewCachePath).filter(Boolean);
    spawnSync(renditionBench, ['--fit', fit, ...previews], { stdio: 'inherit' });
  } else {
    console.log(`Rendition time: skipped (viewer fit ${fit ?? 'none'}; ${renditionBench} not built)`);
  }
} finally {
  await stop(app);
  await xvfb.stop();
  home.remove();
}
