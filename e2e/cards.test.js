// A card mounted while the app runs: it shows in the library dock with its
// photos and bytes, opens the ingest dialog with itself as the source, and
// leaves the dock when it is unmounted; "Eject card" unmounts it. Mounting
// needs root: the tests skip otherwise.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { start, stop, tempFolder, waitForText } from './harness.js';
import { screenForTheseTests } from './screen.js';

const root = process.getuid?.() === 0;
const xvfb = root ? screenForTheseTests() : null;

function run(program, ...args) {
  const done = spawnSync(program, args);
  assert.equal(done.status, 0, `${program} ${args.join(' ')} failed: ${done.stderr}`);
}

describe('a card mounted while the app runs', { skip: root ? false : 'mounting a card needs root' }, () => {
  const home = tempFolder();
  const media = join(home.path, 'media');
  const staging = join(home.path, 'staging');
  const card = join(media, 'EOS_DIGITAL');
  const mounted = [];
  let app;

  before(async () => {
    mkdirSync(media);
    mkdirSync(staging);
    mkdirSync(card);
    run('mount', '-t', 'tmpfs', '-o', 'size=8m', 'tmpfs', staging);
    mounted.push(staging);
    mkdirSync(join(staging, 'DCIM', '100CANON'), { recursive: true });
    for (const i of [1, 2, 3]) writeFileSync(join(staging, 'DCIM', '100CANON', `IMG_000${i}.JPG`), Buffer.alloc(1_000_000, i));
    app = await start({ display: xvfb.display, dataHome: home.path, env: { LOUPEWISE_TEST_MEDIA_ROOT: media } });
    await app.page.waitForSelector('[data-testid="main-layout"]', { timeout: 30_000 });
    await app.page.click('button[aria-label="Expand Folders"]');
  });
  after(async () => {
    if (app) await stop(app);
    for (const path of mounted.reverse()) spawnSync('umount', ['-l', path]);
    home.remove();
  });

  it('shows the card in the dock, opens the dialog with it and drops it when it goes', async () => {
    const { page } = app;
    // Filled first, then mounted where the app looks, as a card appears whole.
    run('mount', '--bind', staging, card);
    mounted.push(card);
    await waitForText(page, '[data-testid="card-entry"]', 'Card: EOS_DIGITAL (3 photos, 3 MB)');
    await page.click('[data-testid="card-entry"]');
    await page.waitForSelector('[data-testid="ingest-dialog"]', { visible: true });
    const sources = await page.$eval('[data-testid="ingest-sources"]', (list) => list.textContent);
    assert.ok(sources.includes(card), sources);
    await page.keyboard.press('Escape');

    run('umount', card);
    mounted.pop();
    await page.waitForSelector('[data-testid="card-entry"]', { hidden: true, timeout: 15_000 });
  });

  it('unmounts the card with "Eject card" and drops it from the dock', async () => {
    const { page } = app;
    run('mount', '-t', 'tmpfs', '-o', 'size=1m', 'tmpfs', card);
    mounted.push(card);
    await page.waitForSelector('[data-testid="card-entry"]', { visible: true, timeout: 15_000 });
    await page.click('button[aria-label="Eject card"]');
    await page.waitForFunction(() => document.body.textContent.includes('Card ejected'), { timeout: 15_000 });
    assert.notEqual(spawnSync('mountpoint', ['-q', card]).status, 0, 'the card is no longer mounted');
    mounted.pop();
    await page.waitForSelector('[data-testid="card-entry"]', { hidden: true, timeout: 15_000 });
  });
});
