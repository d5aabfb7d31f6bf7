// Stepping through the photos of an ingest while it still copies: the
// ingest starts as the dialog starts it, the page opens the destination
// folder when the first file lands, and once the first photos have their
// previews the steps run until the ingest answers; then the same steps
// again once it has ended, for comparison.
import { join } from 'node:path';
import { invoke, sleep } from './harness.js';
import { stepWhile } from './stepping.js';

/** The options of an ingest of `card` into one folder of `destination`, with a backup. */
export function benchIngestOptions(card, destination, backup) {
  return { sources: [{ path: card, label: 'EOS_DIGITAL' }], destination, backup, folderTemplate: '{job}', jobName: 'Bench' };
}

/**
 * Starts the ingest of `options` in the page, waits until `ready` photos of
 * its folder have previews, then steps among those `dwellMs` apart while it
 * runs, and `limit` steps once it has ended. Resolves with both steps'
 * times, the ingest's answer and its seconds.
 */
export async function stepDuringIngest(app, options, { ready, dwellMs, limit }) {
  const folderPath = join(options.destination, options.jobName);
  const started = performance.now();
  await app.page.evaluate((options) => {
    window.benchIngest = undefined;
    window.loupewise.invoke('start_ingest', { options }).then(
      (value) => (window.benchIngest = { ok: true, value }),
      (value) => (window.benchIngest = { ok: false, value: String(value?.message ?? JSON.stringify(value)) }),
    );
  }, options);
  const answer = () => app.page.evaluate(() => window.benchIngest);
  const copying = async () => (await answer()) === undefined;

  let folderId;
  for (;;) {
    if (!(await copying())) throw new Error(`the ingest ended before ${ready} photos had previews: ${JSON.stringify(await answer())}`);
    const folders = (await invoke(app, 'list_folders', {})).value ?? [];
    folderId ??= folders.find((folder) => folder.rootPath === folderPath)?.id;
    if (folderId) {
      const list = await invoke(app, 'get_assets_window', { folderId, filter: 'all', offset: 0, limit: ready });
      if (list.ok && list.value.length >= ready && list.value.every((asset) => asset.previewCachePath)) break;
    }
    await sleep(100);
  }
  await app.page.waitForFunction(() => document.querySelector('[data-testid="viewer-image"]')?.complete, { timeout: 60_000 });
  const firstPhotoSeconds = (performance.now() - started) / 1000;

  const busy = await stepWhile(app.page, { count: ready, position: 0, dwellMs, running: copying });
  let ended;
  while (!(ended = await answer())) await sleep(200);
  const seconds = (performance.now() - started) / 1000;
  if (!ended.ok) throw new Error(`start_ingest failed: ${ended.value}`);
  const quiet = await stepWhile(app.page, {
    count: ready,
    position: busy.position,
    direction: busy.direction,
    dwellMs,
    limit,
    running: async () => true,
  });
  return { busy: busy.times, quiet: quiet.times, summary: ended.value, seconds, firstPhotoSeconds };
}
