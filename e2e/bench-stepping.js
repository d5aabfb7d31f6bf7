// Benchmark: key press to painted photo while stepping through a folder of
// large previews. Prints p50, p95, p99 and the worst step over 100 steps at
// two paces (target: p95 under 40 ms and no step over 100 ms): 150 ms on
// each photo, and 400 ms, where the filmstrip catches up with the photo on
// screen between steps. Then holds the left and the right arrow at 30
// repeats a second for 5 s each and prints how many photos were painted,
// the frames without a picture and the time from the release to the final
// photo. Then steps 1,000 times without pause, back and forth through the
// folder, and prints those steps' times and the app's resident memory at the
// first photo and every 200 steps;
// and, when the release build's fit_rendition_bench is next to the app, the
// time to make one viewer rendition of these previews.
//
// With --during-upload it instead signs in to a real proofing service on
// loopback, steps 100 times 150 ms apart, then uploads the folder through
// the page's bridge and steps the same way while the upload runs, and prints
// both steps' p50, p95 and worst (target: under 100 ms during the upload).
//
// With --during-ingest the folder is instead a card-like folder of CR2-like
// files of 25 MB, ingested (with a backup) as the dialog does it: the page
// opens the destination folder when the first file lands, and once its first
// 40 photos have previews the steps run 150 ms apart among them while the
// ingest copies, then the same way after it, and both steps' p50, p95 and
// worst are printed (target: p95 under 40 ms during the ingest).
//
//   node bench-stepping.js [--count 210] [--preview 6000x4000] [--during-upload | --during-ingest]
//
// Needs the debug build (or $LOUPEWISE_BIN) and ../shared/tools/make_corpus.py
// (with ImageMagick); says so and ends when the corpus tool is missing.
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { appBinary, invoke, service, sleep, start, startXvfb, stop, tempFolder } from './harness.js';
import { NO_BUS, startProofingService, waitForServiceAccount } from './proofing-service.js';
import { holdKey, importWithPreviews, percentile, stepWhile, timeSteps, treeMemoryText, treeResidentMb, worst } from './stepping.js';
import { benchIngestOptions, stepDuringIngest } from './stepping-during-ingest.js';

const { values } = parseArgs({
  options: {
    count: { type: 'string', default: '210' },
    preview: { type: 'string', default: '6000x4000' },
    'during-upload': { type: 'boolean', default: false },
    'during-ingest': { type: 'boolean', default: false },
  },
});
const STEPS = 100;
const loadAverage = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
const MEMORY_STEPS = 1000;
const MEMORY_SAMPLE = 200;
const HOLD_RATE = 30;
const HOLD_SECONDS = 5;
const PACES_MS = [150, 400];
const corpusTool = resolve(dirname(fileURLToPath(import.meta.url)), '../../shared/tools/make_corpus.py');
if (!existsSync(corpusTool)) {
  console.log(`Skipped: ${corpusTool} is missing.`);
  process.exit(0);
}

const home = tempFolder('loupewise-bench-');
const photos = join(home.path, 'corpus');
const duringIngest = values['during-ingest'];
const kinds = duringIngest ? ['--kinds', 'cr2', '--raw-mb', '25'] : ['--kinds', 'jpg'];
const made = spawnSync('python3', [corpusTool, photos, '--count', values.count, ...kinds, '--preview', values.preview], {
  stdio: 'inherit',
});
if (made.status !== 0) throw new Error('make_corpus.py failed');
const picks = join(home.path, 'picks.txt');
writeFileSync(picks, `${photos}\n`);

const xvfb = await startXvfb();
// Engine settings under measure can be given as $QTWEBENGINE_CHROMIUM_FLAGS (with --disable-gpu).
const engineFlags = process.env.QTWEBENGINE_CHROMIUM_FLAGS ? { QTWEBENGINE_CHROMIUM_FLAGS: process.env.QTWEBENGINE_CHROMIUM_FLAGS } : {};
// The upload's service, and no keyring: the sign-in lasts until the app quits.
const EMAIL = 'bench@example.com';
const PASSWORD = 'bench password';
const proofing = values['during-upload'] ? await startProofingService({ email: EMAIL, password: PASSWORD }) : null;
const bus = proofing ? { DBUS_SESSION_BUS_ADDRESS: NO_BUS } : {};
const app = await start({
  display: xvfb.display,
  dataHome: home.path,
  env: { LOUPEWISE_TEST_FOLDER_PICKS: picks, ...engineFlags, ...bus },
});
const ms = (value) => `${value.toFixed(1)} ms`;
const figures = (times) => `p50 ${ms(percentile(times, 50))}, p95 ${ms(percentile(times, 95))}, worst ${ms(worst(times))}`;
try {
  if (duringIngest) {
    const pace = PACES_MS[0];
    const options = benchIngestOptions(photos, join(home.path, 'Photos'), join(home.path, 'Backup'));
    const run = await stepDuringIngest(app, options, { ready: 40, dwellMs: pace, limit: STEPS });
    console.log(
      `Ingest of ${values.count} photos: ${run.summary.copied} copied and verified twice in ${run.seconds.toFixed(1)} s; ` +
        `the first 40 previews ready after ${run.firstPhotoSeconds.toFixed(1)} s`,
    );
    console.log(`Key press to paint, ${pace} ms on each photo (${values.preview} previews; load average ${loadAverage()}):`);
    if (run.busy.length === 0) console.log('  stepping during ingest: no step ended before the ingest did (use a larger --count)');
    else console.log(`  stepping during ingest (${run.busy.length} steps): ${figures(run.busy)} (target: p95 under 40 ms)`);
    console.log(`  stepping after the ingest (${run.quiet.length} steps): ${figures(run.quiet)}`);
    console.log(`  during: ${run.busySlow}; after: ${run.quietSlow}`);
    if (run.busy.length > 0) console.log(`stepping during ingest p95: ${ms(percentile(run.busy, 95))}`);
  } else {
    const folderId = await importWithPreviews(app, Number(values.count));
    await app.page.reload();
    await app.page.waitForFunction(() => document.querySelector('[data-testid="viewer-image"]')?.complete, { timeout: 60_000 });
    await sleep(2000);

    if (proofing) {
      const saved = await service(app, 'proofing.setBaseUrl', proofing.baseUrl);
      if (!saved.ok) throw new Error(`setBaseUrl failed: ${JSON.stringify(saved)}`);
      await waitForServiceAccount(app, proofing.baseUrl);
      const signedIn = await service(app, 'proofing.signIn', EMAIL, PASSWORD);
      if (!signedIn.ok) throw new Error(`sign-in failed: ${JSON.stringify(signedIn)}`);
      const count = Number(values.count);
      const pace = PACES_MS[0];
      // Without an upload, for comparison.
      const quiet = await stepWhile(app.page, { count, position: 0, dwellMs: pace, limit: STEPS, running: async () => true });
      // The upload runs in the page; the steps count while it has not answered.
      const started = performance.now();
      await app.page.evaluate((folderId) => {
        window.benchUpload = undefined;
        window.loupewise
          .invoke('proofing_upload_folder', { folderId, projectName: 'Bench', selectionLimit: 1, language: 'en' })
          .then(
            (value) => (window.benchUpload = { ok: true, value }),
            (value) => (window.benchUpload = { ok: false, value: String(value?.message ?? JSON.stringify(value)) }),
          );
      }, folderId);
      const uploading = async () => (await app.page.evaluate(() => window.benchUpload)) === undefined;
      const busy = await stepWhile(app.page, {
        count,
        position: quiet.position,
        direction: quiet.direction,
        dwellMs: pace,
        running: uploading,
      });
      let uploaded;
      while (!(uploaded = await app.page.evaluate(() => window.benchUpload))) await sleep(200);
      const seconds = (performance.now() - started) / 1000;
      if (!uploaded.ok) throw new Error(`proofing_upload_folder failed: ${uploaded.value}`);
      console.log(`Upload of ${count} photos: ${uploaded.value.uploaded} uploaded in ${seconds.toFixed(1)} s`);
      console.log(`Key press to paint, ${pace} ms on each photo (${values.preview} previews; load average ${loadAverage()}):`);
      console.log(`  stepping without upload (${quiet.times.length} steps): ${figures(quiet.times)}`);
      if (busy.times.length === 0) {
        console.log('  stepping during upload: no step ended before the upload did (use a larger --count)');
      } else {
        console.log(`  stepping during upload (${busy.times.length} steps): ${figures(busy.times)} (target: under 100 ms)`);
        console.log(`stepping during upload p95: ${ms(percentile(busy.times, 95))}`);
      }
    } else {
      // A photographer looks at each photo for a moment.
      const rssStart = treeResidentMb(app.child.pid);
      const byProcessStart = treeMemoryText(app.child.pid);
      console.log(`Key press to paint over ${STEPS} steps (${values.preview} previews):`);
      for (const pace of PACES_MS) {
        const times = await timeSteps(app.page, STEPS, pace);
        console.log(
          `  ${pace} ms on each photo: p50 ${ms(percentile(times, 50))}, p95 ${ms(percentile(times, 95))}, ` +
            `p99 ${ms(percentile(times, 99))}, worst ${ms(worst(times))} (target p95 < 40 ms, no step over 100 ms)`,
        );
      }

      const count = Number(values.count);
      // Holding an arrow key at 30 repeats a second for 5 s, backwards from
      // where the paced steps ended, then forwards again.
      for (const key of ['ArrowLeft', 'ArrowRight']) {
        const held = await holdKey(app.page, key, HOLD_RATE, HOLD_SECONDS);
        console.log(
          `Holding ${key} at ${HOLD_RATE}/s for ${HOLD_SECONDS} s: ${held.presses} key events, ${held.painted} of ${held.shown} ` +
            `photos shown painted, ${held.blankFrames} frames without a complete picture, final photo ${ms(held.releaseMs)} ` +
            `after the release (target: every photo painted, no blank frame, within 50 ms)`,
        );
      }

      // Back and forth over the folder's photos, as fast as they paint, with
      // the app's resident memory every 200 steps.
      const rssBefore = treeResidentMb(app.child.pid);
      const byProcessBefore = treeMemoryText(app.child.pid);
      const rssAt = new Map();
      const sweeps = [];
      // Every key press moves one photo, up to the ends of the list.
      const presses = HOLD_RATE * HOLD_SECONDS;
      const paced = Math.min(count - 1, STEPS * PACES_MS.length);
      let position = Math.min(count - 1, Math.max(0, paced - presses) + presses);
      let direction = 1;
      while (sweeps.length < MEMORY_STEPS) {
        const room = direction > 0 ? count - 1 - position : position;
        if (room === 0) {
          direction = -direction;
          continue;
        }
        const steps = Math.min(room, MEMORY_SAMPLE - (sweeps.length % MEMORY_SAMPLE), MEMORY_STEPS - sweeps.length);
        sweeps.push(...(await timeSteps(app.page, steps, 0, direction > 0 ? 'ArrowRight' : 'ArrowLeft')));
        position += direction * steps;
        if (sweeps.length % MEMORY_SAMPLE === 0) rssAt.set(sweeps.length, treeResidentMb(app.child.pid));
      }
      await sleep(2000);
      const rssAfter = treeResidentMb(app.child.pid);
      const byProcessAfter = treeMemoryText(app.child.pid);
      // What the page's garbage would have given back (detached elements, blobs).
      const session = await app.page.createCDPSession();
      await session.send('HeapProfiler.collectGarbage');
      await sleep(2000);
      const rssCollected = treeResidentMb(app.child.pid);
      console.log(
        `Back and forth without pause, ${sweeps.length} steps: p50 ${ms(percentile(sweeps, 50))}, p95 ${ms(percentile(sweeps, 95))}, ` +
          `worst ${ms(worst(sweeps))} (target p95 < 40 ms, worst < 100 ms)`,
      );
      const mb = (value) => `${value.toFixed(0)} MB`;
      console.log(
        `App resident memory: ${mb(rssStart)} at the first photo, ${mb(rssBefore)} after the paced and held steps; ` +
          `during the steps without pause ${[...rssAt].map(([step, rss]) => `${mb(rss)} at ${step}`).join(', ')}; ` +
          `${mb(rssAfter)} 2 s after, ${mb(rssCollected)} after a garbage collection of the page ` +
          `(target: at most 150 MB above the first photo, within 50 MB from step 200 to 1000)`,
      );
      console.log(
        `By process (RSS/PSS/shared memory, MB): at the first photo ${byProcessStart}; after the paced and held steps ` +
          `${byProcessBefore}; after the steps without pause ${byProcessAfter}`,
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
    }
  }
} finally {
  await stop(app);
  await xvfb.stop();
  if (proofing) await proofing.stop();
  home.remove();
}
