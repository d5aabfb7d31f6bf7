// Benchmark: key press to painted photo while stepping through a folder of
// large previews. Prints p50 and p95 over 50 steps at two paces (target p95
// under 50 ms): 150 ms on each photo, and 400 ms, where the filmstrip
// catches up with the photo on screen between steps.
//
//   node bench-stepping.js [--count 110] [--preview 6000x4000]
//
// Needs the debug build and ../shared/tools/make_corpus.py (with ImageMagick);
// says so and ends when either is missing.
import { spawnSync } from 'node:child_process';
import { existsSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { invoke, sleep, start, startXvfb, stop, tempFolder } from './harness.js';
import { percentile, timeSteps } from './stepping.js';

const { values } = parseArgs({
  options: { count: { type: 'string', default: '110' }, preview: { type: 'string', default: '6000x4000' } },
});
const STEPS = 50;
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
    const needed = STEPS * PACES_MS.length + 2;
    const list = await invoke(app, 'get_assets_window', { folderId, filter: 'all', offset: 0, limit: needed });
    if (list.ok && list.value.length >= needed && list.value.every((asset) => asset.previewCachePath)) break;
    await invoke(app, 'flush_preview_results', {});
    await sleep(1000);
  }
  await app.page.reload();
  await app.page.waitForFunction(() => document.querySelector('[data-testid="viewer-image"]')?.complete, { timeout: 60_000 });
  await sleep(2000);

  // A photographer looks at each photo for a moment.
  console.log(`Key press to paint over ${STEPS} steps (${values.preview} previews):`);
  for (const pace of PACES_MS) {
    const times = await timeSteps(app.page, STEPS, pace);
    console.log(
      `  ${pace} ms on each photo: p50 ${percentile(times, 50).toFixed(1)} ms, p95 ${percentile(times, 95).toFixed(1)} ms (target p95 < 50 ms)`,
    );
  }
} finally {
  await stop(app);
  await xvfb.stop();
  home.remove();
}
