// A photo whose file went away, in the real app: after a rescan it stays in
// the list marked "Missing" with its rating, and "Remove missing photos" on
// the folder takes it out once the user has confirmed the count.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { invoke, startPicking, stop, tempFolder, until, waitForText } from './harness.js';
import { screenForTheseTests } from './screen.js';

const DOCK = '[data-testid="library-dock"]';
const POSITION = '[data-testid="workspace-position"]';

const xvfb = screenForTheseTests();

function writePhotos(dir) {
  for (const [name, colour] of [['a', 'red'], ['b', 'green'], ['c', 'blue']]) {
    const made = spawnSync('convert', ['-size', '64x48', `xc:${colour}`, join(dir, `${name}.jpg`)]);
    assert.equal(made.status, 0, `convert failed: ${made.stderr}`);
  }
}

/** The folder's photos as "name:rating:file state", in the back end's order. */
async function photos(app, folderId) {
  const answer = await invoke(app, 'get_assets_window', { folderId, filter: 'all', offset: 0, limit: 100 });
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value.map((asset) => `${asset.fileName}:${asset.ratingTag}:${asset.fileState}`);
}

describe('a photo whose file is gone', () => {
  const home = tempFolder();
  const shoot = join(home.path, 'shoot');
  const picks = join(home.path, 'picks.txt');
  const answers = join(home.path, 'answers.txt');
  let app;
  let folderId;

  before(async () => {
    writeFileSync(answers, 'yes\n');
    app = await startPicking({ display: xvfb.display, home, photos: shoot, picks, fill: writePhotos, env: { LOUPEWISE_TEST_DIALOG_ANSWERS: answers } });
    const picked = await invoke(app, 'select_library_folder', {});
    assert.equal(picked.ok, true, JSON.stringify(picked));
    folderId = picked.value.id;
    assert.equal((await invoke(app, 'start_folder_scan', { folderId })).ok, true);
    await waitForText(app.page, POSITION, '1 / 3');
  });
  after(async () => {
    if (app) await stop(app);
    home.remove();
  });

  it('stays after a rescan, marked "Missing" on the viewer and its filmstrip cell, its rating kept', async () => {
    const { page } = app;
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Digit1');
    await until(async () => (await photos(app, folderId))[1] === 'b.jpg:keep:present', 'b.jpg is stored as keep');
    rmSync(join(shoot, 'b.jpg'));
    assert.equal((await invoke(app, 'start_folder_scan', { folderId })).ok, true);
    await page.waitForSelector('[data-testid="filmstrip-cell"][data-index="1"] [data-testid="file-state-mark"]', { timeout: 30_000 });
    assert.deepEqual(await photos(app, folderId), ['a.jpg:none:present', 'b.jpg:keep:missing', 'c.jpg:none:present']);
    assert.equal(await page.$eval('[data-testid="filmstrip-cell"][data-index="1"] [data-testid="file-state-mark"]', (mark) => mark.textContent), 'Missing');

    await page.keyboard.press('ArrowLeft');
    await waitForText(page, POSITION, '2 / 3');
    await waitForText(page, '[data-testid="file-state-badge"]', 'Missing');
    const badges = await page.$$eval('[data-testid="rating-badge"]', (all) => all.map((badge) => badge.textContent));
    assert.ok(badges.length > 0 && badges.every((text) => text === 'Keep'), JSON.stringify(badges));
  });

  it('goes with "Remove missing photos" once the user has confirmed the count', async () => {
    const { page } = app;
    await page.click(`${DOCK} button[aria-label="Expand Folders"]`);
    await page.waitForSelector(`${DOCK}[data-expanded="true"]`);
    await page.click(`${DOCK} [data-folder-id="${folderId}"]`, { button: 'right' });
    await page.click('[role="menuitem"]::-p-text(Remove missing photos)');
    await until(async () => (await photos(app, folderId)).length === 2, 'the missing photo is removed');
    assert.deepEqual(await photos(app, folderId), ['a.jpg:none:present', 'c.jpg:none:present']);
    const shown = readFileSync(`${answers}.shown`, 'utf8');
    assert.match(shown, /Remove 1 missing photo from the library\? Its rating is lost\./);
    await waitForText(page, POSITION, '2 / 2');
    assert.equal(await page.$('[data-testid="file-state-mark"]'), null);
  });
});
