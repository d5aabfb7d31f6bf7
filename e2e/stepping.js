// Times stepping in the app's page: key press to painted photo, for the
// stepping benchmarks.
import { sleep } from './harness.js';

/**
 * Presses the right arrow `steps` times in `page`, `dwellMs` after each
 * photo is painted, and resolves with each step's milliseconds from the key
 * press to the frame after the new photo's picture is complete. The steps
 * run in the page and are polled, so slow ones do not hit the DevTools call
 * timeout.
 */
export async function timeSteps(page, steps, dwellMs = 0) {
  await page.evaluate(
    (steps, dwellMs) => {
      const frame = () => new Promise((done) => requestAnimationFrame(() => done()));
      const shown = () => document.querySelector('[data-testid="viewer-image"]');
      window.steppingTimes = undefined;
      (async () => {
        const out = [];
        for (let i = 0; i < steps; i++) {
          const before = shown()?.dataset.assetId;
          const t0 = performance.now();
          document.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', code: 'ArrowRight', bubbles: true }));
          for (;;) {
            const image = shown();
            if (image && image.dataset.assetId !== before && image.complete && image.naturalWidth > 0) break;
            await frame();
          }
          await frame();
          out.push(performance.now() - t0);
          if (dwellMs > 0) await new Promise((done) => setTimeout(done, dwellMs));
        }
        return out;
      })().then((out) => (window.steppingTimes = out));
    },
    steps,
    dwellMs,
  );
  let times;
  while (!(times = await page.evaluate(() => window.steppingTimes))) await sleep(1000);
  return times;
}

/** The `p`th percentile of `values` (nearest rank). */
export function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}
