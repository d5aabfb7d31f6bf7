// A memory card imported in the real app: its root holds no photos, its
// DCIM/100CANON and DCIM/101CANON do. The scan of the root finds nothing,
// the app offers the two folders (the message box answered by script), and
// accepting imports each as a library folder, opens the first and drops the
// empty root from the library.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { invoke, start, stop, tempFolder } from './harness.js';
import { screenForTheseTests } from './screen.js';

const xvfb = screenForTheseTests();

/** Writes a small real JPEG of one colour. */
function writeJpeg(file, colour) {
  const made = spawnSync('convert', ['-size', '64x48', `xc:${colour}`, file]);
  assert.equal(made.status, 0, `convert failed: ${made.stderr}`);
}

describe('a card-like folder', () => {
  const home = tempFolder();
  const card = join(home.path, 'EOS_DIGITAL');
  const picks = join(home.path, 'picks.txt');
  const answers = join(home.path, 'answers.txt');
  let app;

  before(async () => {
    for (const [folder, colours] of [
      ['100CANON', ['red', 'green']],
      ['101CANON', ['blue']],
    ]) {
      mkdirSync(join(card, 'DCIM', folder), { recursive: true });
      colours.forEach((colour, i) => writeJpeg(join(card, 'DCIM', folder, `IMG_${i + 1}.JPG`), colour));
    }
    mkdirSync(join(card, 'MISC'));
    writeFileSync(picks, `${card}\n`);
    writeFileSync(answers, 'yes\n');
    app = await start({
      display: xvfb.display,
      dataHome: home.path,
      env: { LOUPEWISE_TEST_FOLDER_PICKS: picks, LOUPEWISE_TEST_DIALOG_ANSWERS: answers },
    });
    await app.page.waitForSelector('[data-testid="main-layout"]', { timeout: 30_000 });
  });
  after(async () => {
    if (app) await stop(app);
    home.remove();
  });

  it('imports the folders with photos below it in one step, each as a library folder', async () => {
    const { page } = app;
    await page.click('[data-testid="first-run-import"]');
    await page.waitForFunction(
      () =>
        document.querySelector('[data-testid="workspace-folder"]')?.textContent === '100CANON' &&
        document.querySelector('[data-testid="workspace-position"]')?.textContent === '1 / 2',
      { timeout: 30_000 },
    );
    const shown = readFileSync(`${answers}.shown`, 'utf8').trim().split('\n').map((line) => JSON.parse(line));
    assert.equal(shown.length, 1);
    assert.match(shown[0].message, /^“EOS_DIGITAL” holds no photos itself, but 2 folders inside it do:\n\nDCIM\/100CANON \(2 photos\)\nDCIM\/101CANON \(1 photo\)$/);

    // The empty root leaves the library once both folders are in.
    let folders;
    for (let tries = 0; tries < 100; tries++) {
      folders = (await invoke(app, 'list_folders', {})).value;
      if (folders.length === 2 && folders.every((folder) => folder.scanStatus === 'ready')) break;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    assert.deepEqual(
      folders.map((folder) => [folder.rootPath, folder.totalCount]).sort(),
      [
        [join(card, 'DCIM', '100CANON'), 2],
        [join(card, 'DCIM', '101CANON'), 1],
      ],
    );
  });
});
