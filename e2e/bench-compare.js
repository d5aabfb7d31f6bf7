// Benchmark: key press to paint while stepping the candidates of the
// compare view with four panes, one locked as the reference, 150 ms on each
// step (target: p95 under 60 ms). Prints `compare step p95: … ms`.
//
//   node bench-compare.js [--count 61] [--preview 6000x4000] [--steps 100]
//
// Needs the debug build (or $LOUPEWISE_BIN) and ../shared/tools/make_corpus.py
// (with ImageMagick); says so and ends when the corpus tool is missing.
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { compareStepP95 } from './compare-step.js';
import { start, startXvfb, stop, tempFolder } from './harness.js';
import { importWithPreviews, percentile, worst } from './stepping.js';

const { values } = parseArgs({
  options: {
    count: { type: 'string', default: '61' },
    preview: { type: 'string', default: '6000x4000' },
    steps: { type: 'string', default: '100' },
  },
});
const corpusTool = resolve(dirname(fileURLToPath(import.meta.url)), '../../shared/tools/make_corpus.py');
if (!existsSync(corpusTool)) {
  console.log(`Skipped: ${corpusTool} is missing.`);
  process.exit(0);
}
const loadAverage = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');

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
  const folderId = await importWithPreviews(app, Number(values.count));
  const { times, p95 } = await compareStepP95(app, { folderId, steps: Number(values.steps) });
  const ms = (value) => `${value.toFixed(1)} ms`;
  console.log(
    `Compare with 4 panes, reference locked, ${times.length} steps 150 ms apart (${values.preview} previews; ` +
      `load average ${loadAverage()}): p50 ${ms(percentile(times, 50))}, worst ${ms(worst(times))} (target p95 < 60 ms)`,
  );
  console.log(`compare step p95: ${ms(p95)}`);
} finally {
  await stop(app);
  await xvfb.stop();
  home.remove();
}
