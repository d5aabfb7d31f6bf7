// Ratings survive faults in the real app. Killed with SIGKILL in the middle
// of a burst of rating keys, the app has stored every rating given more than
// 600 ms before the kill. With the catalogue locked by another process, a
// rating is shown as not saved yet, kept in the recovery folder, and stored
// by the next start once the lock is gone.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { exited, invoke, sleep, start, stop, tempFolder, until } from './harness.js';
import { screenForTheseTests } from './screen.js';

const POSITION = '[data-testid="workspace-position"]';
const PHOTOS = 60;
// The rating keys pressed in turn, and the tag each gives.
const KEYS = [
  ['Digit1', 'keep'],
  ['Digit2', 'maybe'],
  ['Digit3', 'reject'],
];

const xvfb = screenForTheseTests();

/** The catalogue and the recovery folder of the app data directory under `home`. */
const catalogue = (home) => join(home, 'com.loupewise.app', 'loupewise', 'loupewise.db');
const workspaceRecord = (home) => join(home, 'com.loupewise.app', 'recovery', 'culling-session.json');

/** The stored rating of each photo, in file-name order, read with sqlite3 beside the app. */
function storedRatings(home) {
  const read = spawnSync('sqlite3', ['-readonly', catalogue(home), 'SELECT rating_tag FROM photo_assets ORDER BY file_name'], {
    encoding: 'utf8',
  });
  assert.equal(read.status, 0, `sqlite3 failed: ${read.stderr}`);
  return read.stdout.split('\n').filter(Boolean);
}

/** Writes `count` small real JPEGs into `dir`: IMG_0000.jpg, IMG_0001.jpg, … */
function writePhotos(dir, count) {
  mkdirSync(dir);
  const sample = `${dir}.sample.jpg`;
  const made = spawnSync('convert', ['-size', '64x48', 'gradient:teal-white', sample]);
  assert.equal(made.status, 0, `convert failed: ${made.stderr}`);
  for (let i = 0; i < count; i++) copyFileSync(sample, join(dir, `IMG_${String(i).padStart(4, '0')}.jpg`));
}

/** Starts the app on `home`, waits until a photo of the restored folder is on screen and resolves with the app and that photo's index. */
async function startOnPhoto(home) {
  const app = await start({ display: xvfb.display, dataHome: home });
  const shown = await app.page.waitForFunction(
    (selector, count) => document.querySelector(selector)?.textContent.match(new RegExp(`^(\\d+) / ${count}$`))?.[1],
    { timeout: 30_000 },
    POSITION,
    PHOTOS,
  );
  return { app, index: Number(await shown.jsonValue()) - 1 };
}

/** Kills the app at once, as a crash would; resolves when it has gone. */
async function kill(app) {
  app.browser?.disconnect();
  app.browser = null;
  app.child.kill('SIGKILL');
  await exited(app.child);
}

/**
 * A sqlite3 process holding a write transaction on the catalogue until
 * release() (which rolls it back); resolves once the lock is held.
 */
async function lockCatalogue(home) {
  const sqlite = spawn('sqlite3', [catalogue(home)], { stdio: ['pipe', 'pipe', 'pipe'] });
  let output = '';
  sqlite.stdout.on('data', (chunk) => (output += chunk));
  sqlite.stderr.on('data', (chunk) => (output += chunk));
  sqlite.stdin.write("PRAGMA busy_timeout = 10000;\nBEGIN IMMEDIATE;\nSELECT 'locked';\n");
  const deadline = Date.now() + 15_000;
  while (!output.includes('locked')) {
    assert.ok(Date.now() < deadline && sqlite.exitCode === null, `sqlite3 could not lock the catalogue: ${output}`);
    await sleep(50);
  }
  return {
    release: async () => {
      sqlite.kill('SIGKILL');
      await exited(sqlite);
    },
  };
}

describe('ratings under faults', () => {
  let home;

  before(async () => {
    home = tempFolder();
    const photos = join(home.path, 'shoot');
    writePhotos(photos, PHOTOS);
    const app = await start({ display: xvfb.display, dataHome: home.path });
    try {
      const folder = await invoke(app, 'import_library_folder', { path: photos });
      assert.equal(folder.ok, true, JSON.stringify(folder));
      assert.equal((await invoke(app, 'start_folder_scan', { folderId: folder.value.id })).ok, true);
      await app.page.waitForFunction(
        (selector, count) => document.querySelector(selector)?.textContent === `1 / ${count}`,
        { timeout: 30_000 },
        POSITION,
        PHOTOS,
      );
    } finally {
      await stop(app);
    }
  });
  after(() => home.remove());

  it('a kill in the middle of a burst of keys loses at most the last 600 ms', async () => {
    const { app, index: first } = await startOnPhoto(home.path);
    // One key every 120–300 ms; the kill comes 2.5–4 s into the burst.
    const killAt = Date.now() + 2500 + Math.random() * 1500;
    const given = [];
    let killedAt;
    for (let i = 0; i < PHOTOS; i++) {
      const [key, tag] = KEYS[i % KEYS.length];
      await app.page.keyboard.press(key);
      given.push({ at: Date.now(), tag });
      await sleep(120 + Math.random() * 180);
      if (Date.now() >= killAt) {
        killedAt = Date.now();
        await kill(app);
        break;
      }
    }
    assert.ok(killedAt, 'the burst ended before the kill');
    const due = given.filter(({ at }) => at < killedAt - 600);
    assert.ok(due.length >= 5, `only ${due.length} ratings were given more than 600 ms before the kill`);

    const { app: again } = await startOnPhoto(home.path);
    try {
      // Photo first + i got the i-th key (each rating steps on to the next photo).
      const stored = storedRatings(home.path).slice(first);
      assert.deepEqual(
        stored.slice(0, due.length),
        due.map(({ tag }) => tag),
        `stored ${JSON.stringify(stored.slice(0, given.length))} for ${JSON.stringify(given.map(({ tag }) => tag))}`,
      );
      given.slice(due.length).forEach(({ tag }, i) => assert.ok(['none', tag].includes(stored[due.length + i])));
    } finally {
      await stop(again);
    }
  });

  it('a rating the locked catalogue refuses is shown, kept in the recovery folder and stored after a restart', async () => {
    const { app, index } = await startOnPhoto(home.path);
    const before = storedRatings(home.path);
    const [key, tag] = before[index] === 'reject' ? KEYS[0] : KEYS[2];
    const assetId = await app.page.evaluate(async (offset) => {
      const [folder] = await window.loupewise.invoke('list_folders', {});
      const [photo] = await window.loupewise.invoke('get_assets_window', { folderId: folder.id, filter: 'all', offset, limit: 1 });
      return photo.id;
    }, index);
    const lock = await lockCatalogue(home.path);
    try {
      await app.page.keyboard.press(key);
      // Unanswered while the catalogue waits out its busy timeout, then failed: either way not saved yet.
      const notice = () => app.page.$eval('[data-testid="ratings-not-saved"]', (element) => element.textContent).catch(() => null);
      await app.page.waitForSelector('[data-testid="ratings-not-saved"]', { timeout: 30_000 });
      assert.match(await notice(), /^Not saved yet: 1 rating— /);
      await app.page.waitForFunction(
        () => /locked/.test(document.querySelector('[data-testid="ratings-not-saved"]')?.textContent ?? ''),
        { timeout: 30_000 },
      );
      assert.match(await notice(), /^Not saved yet: 1 rating— .*locked/);
      await until(() => {
        if (!existsSync(workspaceRecord(home.path))) return false;
        const record = JSON.parse(readFileSync(workspaceRecord(home.path), 'utf8'));
        return JSON.stringify(record.pendingRatings) === JSON.stringify([[assetId, { ratingTag: tag }]]);
      }, 'the recovery record holds the unsaved rating');
      await kill(app);
    } finally {
      await lock.release();
    }
    assert.deepEqual(storedRatings(home.path), before, 'the locked catalogue took nothing');

    const { app: again } = await startOnPhoto(home.path);
    try {
      await until(() => storedRatings(home.path)[index] === tag, `the restart stored ${tag}`);
      const after = storedRatings(home.path);
      after[index] = before[index];
      assert.deepEqual(after, before, 'nothing else changed');
    } finally {
      await stop(again);
    }
  });
});
