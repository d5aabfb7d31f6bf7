// Times stepping in the compare view of the app's page: key press to the
// frame after every replaced pane's new picture is complete, with four
// panes and the first one locked as the reference.
import { invoke, sleep } from './harness.js';
import { percentile } from './stepping.js';

const PANES = 4;

/**
 * Opens the compare view on the first four photos of the folder `folderId`
 * in the running `app` (through the workspace record a restart reads, then
 * a reload of the page), locks the first pane as the reference and steps
 * the other three `steps` times, forwards and, at the list's end,
 * backwards, `dwellMs` after each step is painted. Resolves with the
 * steps' milliseconds from key press to paint and their p95. The folder
 * needs at least seven photos with previews.
 */
export async function compareStepP95(app, { folderId, steps = 100, dwellMs = 150 }) {
  const list = await invoke(app, 'get_assets_window', { folderId, filter: 'all', offset: 0, limit: 100_000 });
  if (!list.ok) throw new Error(`get_assets_window failed: ${JSON.stringify(list.value)}`);
  const ids = list.value.map((asset) => asset.id);
  if (ids.length < PANES + 3) throw new Error(`compare stepping needs at least ${PANES + 3} photos, the folder has ${ids.length}`);
  const record = {
    activeFolderId: folderId,
    activeFilter: 'all',
    currentAssetIndex: 0,
    cullingView: 'compare',
    compareIds: ids.slice(0, PANES),
    savedAt: Date.now(),
    pendingRatings: [],
  };
  const saved = await invoke(app, 'save_emergency_data', { filename: 'culling-session', data: record });
  if (!saved.ok) throw new Error(`save_emergency_data failed: ${JSON.stringify(saved.value)}`);
  await app.page.reload();
  await app.page.waitForFunction(
    (panes) => {
      const images = [...document.querySelectorAll('[data-testid="compare-pane"] [data-testid="viewer-image"]')];
      return images.length === panes && images.every((image) => image.complete && image.naturalWidth > 0);
    },
    { timeout: 60_000 },
    PANES,
  );
  await app.page.keyboard.press('KeyL');
  await sleep(1000);

  await app.page.evaluate(
    (ids, steps, dwellMs) => {
      const frame = () => new Promise((done) => requestAnimationFrame(() => done()));
      const candidates = () =>
        [...document.querySelectorAll('[data-testid="compare-pane"]')].filter((pane) => pane.dataset.reference !== 'true');
      const painted = (pane, before) => {
        const image = pane.querySelector('[data-testid="viewer-image"]');
        return image && image.dataset.assetId !== before && image.complete && image.naturalWidth > 0;
      };
      const others = ids.filter((id) => id !== document.querySelector('[data-reference="true"]')?.dataset.assetId);
      window.compareTimes = undefined;
      (async () => {
        const out = [];
        let key = 'ArrowRight';
        for (let i = 0; i < steps; i++) {
          const before = candidates().map((pane) => pane.dataset.assetId);
          // At an end of the list the steps turn round.
          if (key === 'ArrowRight' && before.at(-1) === others.at(-1)) key = 'ArrowLeft';
          else if (key === 'ArrowLeft' && before[0] === others[0]) key = 'ArrowRight';
          const t0 = performance.now();
          document.dispatchEvent(new KeyboardEvent('keydown', { key, code: key, bubbles: true }));
          for (;;) {
            const panes = candidates();
            if (panes.every((pane, n) => painted(pane, before[n]))) break;
            await frame();
          }
          await frame();
          out.push(performance.now() - t0);
          if (dwellMs > 0) await new Promise((done) => setTimeout(done, dwellMs));
        }
        return out;
      })().then((out) => (window.compareTimes = out));
    },
    ids,
    steps,
    dwellMs,
  );
  let times;
  while (!(times = await app.page.evaluate(() => window.compareTimes))) await sleep(1000);
  return { times, p95: percentile(times, 95) };
}
