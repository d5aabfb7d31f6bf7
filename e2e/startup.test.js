// A catalogue that cannot be read, end to end: the real app shows why in a
// message box (seen through the dialog test hook), leaves the file as it is
// and exits, or puts the newest backup in its place when the user says so.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, readFileSync, statSync, truncateSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { exited, invoke, launch, start, stop, tempFolder } from './harness.js';
import { screenForTheseTests } from './screen.js';

const xvfb = screenForTheseTests();
const TITLE = 'Loupewise cannot open its catalogue';

function shownBoxes(answers) {
  const shown = `${answers}.shown`;
  if (!existsSync(shown)) return [];
  return readFileSync(shown, 'utf8')
    .split('\n')
    .filter(Boolean)
    .map((line) => JSON.parse(line));
}

function preferences(fields) {
  return { theme: 'system', language: null, auto_advance_after_rating: true, restore_workspace_on_startup: true, ...fields };
}

/** Launches the app with `answers` as its dialog answers and waits for it to end; resolves with the app. */
async function launchAndWaitForExit(home, answers) {
  const app = await launch({ display: xvfb.display, dataHome: home.path, env: { LOUPEWISE_TEST_DIALOG_ANSWERS: answers } });
  try {
    app.code = await exited(app.child, 60_000);
  } finally {
    await stop(app);
  }
  return app;
}

describe('a catalogue that cannot be read', () => {
  const home = tempFolder();
  const dataFolder = join(home.path, 'com.loupewise.app', 'loupewise');
  const catalogue = join(dataFolder, 'loupewise.db');
  const answers = join(home.path, 'answers');
  let manualBackup;

  before(async () => {
    // A library with a changed preference, backed up by hand.
    const app = await start({ display: xvfb.display, dataHome: home.path });
    try {
      assert.equal((await invoke(app, 'save_preferences', { preferences: preferences({ theme: 'dark' }) })).ok, true);
      const backup = await invoke(app, 'backup_database');
      assert.equal(backup.ok, true, JSON.stringify(backup));
      manualBackup = backup.value;
    } finally {
      await stop(app);
    }
  });
  after(() => home.remove());

  it('is not replaced by an empty library when it is zero bytes: the box names the newest backup', async () => {
    truncateSync(catalogue, 0);
    writeFileSync(answers, 'no\n');
    const app = await launchAndWaitForExit(home, answers);
    assert.equal(app.code, 1);
    assert.match(app.stderr, /^Failed to initialize database: The catalogue file .* is empty \(0 bytes\)/m);

    const boxes = shownBoxes(answers);
    assert.equal(boxes.length, 1, JSON.stringify(boxes));
    assert.equal(boxes[0].kind, 'confirm');
    assert.equal(boxes[0].title, TITLE);
    for (const part of [
      'is empty (0 bytes) while backups exist',
      `The newest backup is ${manualBackup}`,
      `Automatic backups of the catalogue are kept in ${join(dataFolder, 'backups')}.`,
      'Restore the newest backup that opens cleanly?',
    ])
      assert.ok(boxes[0].message.includes(part), `the box lacks "${part}": ${boxes[0].message}`);
    assert.equal(statSync(catalogue).size, 0, 'the empty file is still there, untouched');
  });

  it('is not touched when it is not a database and the user declines the restore', async () => {
    const garbage = Buffer.from('These are not the photos you are looking for.\n'.repeat(200));
    writeFileSync(catalogue, garbage);
    writeFileSync(answers, '');
    const app = await launchAndWaitForExit(home, answers);
    assert.equal(app.code, 1);
    const boxes = shownBoxes(answers).slice(1);
    assert.equal(boxes.length, 1, JSON.stringify(boxes));
    assert.equal(boxes[0].kind, 'confirm');
    assert.match(boxes[0].message, /is not an SQLite database; it was left as it is/);
    assert.ok(readFileSync(catalogue).equals(garbage), 'the file keeps its bytes');
  });

  it('is moved aside and the newest backup put in its place when the user says yes, and the app then runs', async () => {
    const garbage = readFileSync(catalogue);
    writeFileSync(answers, 'yes\n');
    const app = await start({ display: xvfb.display, dataHome: home.path, env: { LOUPEWISE_TEST_DIALOG_ANSWERS: answers } });
    try {
      assert.equal(shownBoxes(answers).at(-1).kind, 'confirm');
      const loaded = await invoke(app, 'load_preferences');
      assert.equal(loaded.ok, true, JSON.stringify(loaded));
      assert.equal(loaded.value.theme, 'dark', 'the backup taken by hand is the catalogue now');
      assert.match(app.stdout, /Restored the catalogue from .*; the file that could not be read is kept as /);
    } finally {
      await stop(app);
    }
    const aside = readdirSync(dataFolder).filter((name) => /^loupewise-unreadable-\d+\.db$/.test(name));
    assert.equal(aside.length, 1, readdirSync(dataFolder).join(', '));
    assert.ok(readFileSync(join(dataFolder, aside[0])).equals(garbage), 'the unreadable file is kept aside');
    assert.ok(existsSync(manualBackup), 'the backup is still there');
  });
});

describe('a catalogue that is not a database and no backups', () => {
  const home = tempFolder();
  after(() => home.remove());

  it('gives a message box with the reason and the backups folder, and the app exits without replacing the file', async () => {
    const dataFolder = join(home.path, 'com.loupewise.app', 'loupewise');
    const catalogue = join(dataFolder, 'loupewise.db');
    const answers = join(home.path, 'answers');
    mkdirSync(dataFolder, { recursive: true });
    writeFileSync(catalogue, 'garbage');
    writeFileSync(answers, '');
    const app = await launchAndWaitForExit(home, answers);
    assert.equal(app.code, 1);
    assert.match(app.stderr, /^Failed to initialize database: The catalogue file .* is not an SQLite database/m);
    assert.deepEqual(shownBoxes(answers), [
      {
        kind: 'message',
        title: TITLE,
        message:
          `Failed to initialize database: The catalogue file ${catalogue} is not an SQLite database; it was left as it is.` +
          `\n\nAutomatic backups of the catalogue are kept in ${join(dataFolder, 'backups')}.`,
      },
    ]);
    assert.equal(readFileSync(catalogue, 'utf8'), 'garbage');
    assert.equal(existsSync(join(dataFolder, 'backups')), false);
  });
});
