// Times stepping in the app's page: key press to painted photo, for the
// stepping benchmarks.
import { readFileSync, readdirSync } from 'node:fs';
import { invoke, sleep } from './harness.js';

/**
 * Presses the right arrow `steps` times (or the `key` given) in `page`, `dwellMs` after each
 * photo is painted, and resolves with each step's milliseconds from the key
 * press to the frame after the new photo's picture is complete. The steps
 * run in the page and are polled, so slow ones do not hit the DevTools call
 * timeout. Each step is also logged in the page's `window.steppingLog` as
 * { ms, ahead }: `ahead` when its picture was already decoded at the key press.
 */
export async function timeSteps(page, steps, dwellMs = 0, key = 'ArrowRight') {
  await page.evaluate(
    (steps, dwellMs, key) => {
      const frame = () => new Promise((done) => requestAnimationFrame(() => done()));
      const shown = () => document.querySelector('[data-testid="viewer-image"]');
      window.steppingTimes = undefined;
      (async () => {
        const out = [];
        for (let i = 0; i < steps; i++) {
          const before = shown()?.dataset.assetId;
          // The pictures already decoded at the key press: the step's photo among them was painted ahead.
          const painted = new Set([...document.querySelectorAll('img')].filter((img) => img.complete && img.naturalWidth > 0));
          const t0 = performance.now();
          document.dispatchEvent(new KeyboardEvent('keydown', { key, code: key, bubbles: true }));
          for (;;) {
            const image = shown();
            if (image && image.dataset.assetId !== before && image.complete && image.naturalWidth > 0) break;
            await frame();
          }
          await frame();
          out.push(performance.now() - t0);
          (window.steppingLog ??= []).push({ ms: out.at(-1), ahead: painted.has(shown()) });
          if (dwellMs > 0) await new Promise((done) => setTimeout(done, dwellMs));
        }
        return out;
      })().then((out) => (window.steppingTimes = out));
    },
    steps,
    dwellMs,
    key,
  );
  let times;
  while (!(times = await page.evaluate(() => window.steppingTimes))) await sleep(1000);
  return times;
}

/**
 * Holds `key` down in `page` for `seconds`: a first keydown, then repeats
 * (`repeat: true`) `perSecond` times a second, then a keyup. Every frame
 * meanwhile is sampled. Resolves with the number of key events, the photos
 * shown (distinct asset ids on the viewer's picture), those painted (seen
 * complete in a frame), the frames without a complete picture, and the
 * milliseconds from the keyup to the frame after the last photo is painted.
 */
export async function holdKey(page, key, perSecond, seconds) {
  await page.evaluate(
    (key, perSecond, seconds) => {
      const frame = () => new Promise((done) => requestAnimationFrame(() => done()));
      const shown = () => document.querySelector('[data-testid="viewer-image"]');
      const painted = (image) => image && image.complete && image.naturalWidth > 0;
      window.holdResult = undefined;
      (async () => {
        const seen = new Set();
        const done = new Set();
        let blank = 0;
        let holding = true;
        const sampler = (async () => {
          while (holding) {
            await frame();
            const image = shown();
            if (image?.dataset.assetId) seen.add(image.dataset.assetId);
            if (painted(image)) done.add(image.dataset.assetId);
            else blank++;
          }
        })();
        const presses = Math.round(perSecond * seconds);
        const t0 = performance.now();
        for (let i = 0; i < presses; i++) {
          document.dispatchEvent(new KeyboardEvent('keydown', { key, code: key, repeat: i > 0, bubbles: true }));
          const next = t0 + ((i + 1) * 1000) / perSecond;
          await new Promise((resolve) => setTimeout(resolve, Math.max(0, next - performance.now())));
        }
        const released = performance.now();
        document.dispatchEvent(new KeyboardEvent('keyup', { key, code: key, bubbles: true }));
        for (;;) {
          const image = shown();
          if (painted(image)) break;
          await frame();
        }
        await frame();
        const releaseMs = performance.now() - released;
        holding = false;
        await sampler;
        return { presses, shown: seen.size, painted: done.size, blankFrames: blank, releaseMs };
      })().then((result) => (window.holdResult = result));
    },
    key,
    perSecond,
    seconds,
  );
  let result;
  while (!(result = await page.evaluate(() => window.holdResult))) await sleep(1000);
  return result;
}

/**
 * Steps back and forth through `count` photos in `page` from `position`, in
 * batches of `batch` steps `dwellMs` apart, while `running()` resolves true
 * (checked before each batch), up to `limit` steps. Resolves with the times
 * of the batches that ended while `running()` still held, the position
 * reached and the direction (1 or -1) to go on with.
 */
export async function stepWhile(page, { count, position, direction = 1, dwellMs, batch = 10, limit = Infinity, running }) {
  const times = [];
  let done = 0;
  while (done < limit && (await running())) {
    const room = direction > 0 ? count - 1 - position : position;
    if (room === 0) {
      direction = -direction;
      continue;
    }
    const steps = Math.min(room, batch, limit - done);
    const made = await timeSteps(page, steps, dwellMs, direction > 0 ? 'ArrowRight' : 'ArrowLeft');
    position += direction * steps;
    done += steps;
    if (await running()) times.push(...made);
  }
  return { times, position, direction };
}

/**
 * The steps of `page` logged since the last call slower than `slowMs`, as
 * text: how many, and how many of those had their picture decoded ahead;
 * and the long tasks of the page's thread meanwhile (the first call starts
 * watching them).
 */
export async function slowStepsText(page, slowMs = 40) {
  const { log, long } = await page.evaluate(() => {
    if (!window.steppingLongTasks) {
      window.steppingLongTasks = [];
      new PerformanceObserver((list) => window.steppingLongTasks.push(...list.getEntries().map((entry) => entry.duration))).observe({
        type: 'longtask',
      });
    }
    return { log: (window.steppingLog ?? []).splice(0), long: window.steppingLongTasks.splice(0) };
  });
  const slow = log.filter((step) => step.ms > slowMs);
  const longMs = long.reduce((sum, ms) => sum + ms, 0);
  return (
    `${slow.length} of ${log.length} steps over ${slowMs} ms, ${slow.filter((step) => step.ahead).length} of them with the picture decoded ahead; ` +
    `${long.length} long tasks on the page's thread (${longMs.toFixed(0)} ms, longest ${Math.max(0, ...long).toFixed(0)} ms)`
  );
}

/** The `p`th percentile of `values` (nearest rank). */
/**
 * Imports the folder the scripted folder picker gives and waits until its
 * first `count` photos have their previews, so a benchmark measures
 * stepping, not extraction; answers the folder's id.
 */
export async function importWithPreviews(app, count) {
  const picked = await invoke(app, 'select_library_folder', {});
  const folderId = picked.value.id;
  await invoke(app, 'start_folder_scan', { folderId });
  for (;;) {
    const list = await invoke(app, 'get_assets_window', { folderId, filter: 'all', offset: 0, limit: count });
    if (list.ok && list.value.length >= count && list.value.every((asset) => asset.previewCachePath)) return folderId;
    await invoke(app, 'flush_preview_results', {});
    await sleep(1000);
  }
}

export function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

/** The largest of `values`. */
export function worst(values) {
  return Math.max(...values);
}

/** The processes of the tree under `pid`, `pid` first, each with its parent. */
function processTree(pid) {
  const parents = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // The process ended meanwhile.
    }
  }
  const tree = [{ pid, parent: 0 }];
  for (let i = 0; i < tree.length; i++)
    for (const [child, parent] of parents) if (parent === tree[i].pid) tree.push({ pid: child, parent });
  return tree;
}

/** A `/proc/<pid>/smaps_rollup` field in MB; 0 once the process is gone. */
function rollupMb(pid, field) {
  try {
    const text = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    return Number(new RegExp(`^${field}:\\s+(\\d+)`, 'm').exec(text)?.[1] ?? 0) / 1024;
  } catch {
    return 0;
  }
}

/** Resident memory in MB of `pid` and every process below it (the web engine's helpers). */
export function treeResidentMb(pid) {
  return processTree(pid).reduce((sum, member) => sum + rollupMb(member.pid, 'Rss'), 0);
}

/**
 * The memory of the tree under `pid` by process kind, as text: the app
 * itself, the engine's zygotes and the renderers they fork, each with its
 * resident (RSS), proportional (PSS) and shared-memory (PSS of /dev/shm and
 * memfd pages) megabytes.
 */
export function treeMemoryText(pid) {
  const tree = processTree(pid);
  const kind = (member) => {
    if (member.pid === pid) return 'app';
    const cmdline = readFileSync(`/proc/${member.pid}/cmdline`, 'utf8');
    if (!cmdline.includes('--type=zygote')) return /--type=([a-z-]+)/.exec(cmdline)?.[1] ?? 'helper';
    return member.parent === pid ? 'zygote' : 'renderer';
  };
  const sums = new Map();
  for (const member of tree) {
    let name;
    try {
      name = kind(member);
    } catch {
      continue;
    }
    const sum = sums.get(name) ?? { rss: 0, pss: 0, shmem: 0 };
    sum.rss += rollupMb(member.pid, 'Rss');
    sum.pss += rollupMb(member.pid, 'Pss');
    sum.shmem += rollupMb(member.pid, 'Pss_Shmem');
    sums.set(name, sum);
  }
  return [...sums]
    .map(([name, sum]) => `${name} ${sum.rss.toFixed(0)}/${sum.pss.toFixed(0)}/${sum.shmem.toFixed(0)}`)
    .join(', ');
}
