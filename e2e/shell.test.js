// The desktop shell end to end: the real app, its page, the bridge, the URL
// schemes, single instance, restarts.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import {
  connect,
  EXIT_LINES,
  exited,
  invoke,
  launch,
  logLines,
  pageTargets,
  sleep,
  start,
  stop,
  tempFolder,
} from './harness.js';
import { screenForTheseTests } from './screen.js';
import { pngBytes, writePng } from './png.js';

function assetUrl(path) {
  return `asset://localhost/${encodeURIComponent(path)}`;
}

const xvfb = screenForTheseTests();

describe('a running app', () => {
  const home = tempFolder();
  const dataDir = join(home.path, 'com.loupewise.app');
  let app;

  before(async () => {
    app = await start({ display: xvfb.display, dataHome: home.path });
  });
  after(async () => {
    if (app) await stop(app);
    home.remove();
  });

  it('shows the front end from app:// with its content security policy', async () => {
    assert.equal(app.page.url(), 'app://localhost/');
    assert.equal(await app.page.title(), 'Loupewise');
    const page = await app.page.evaluate(() => ({
      origin: location.origin,
      csp: document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.getAttribute('content'),
    }));
    assert.equal(page.origin, 'app://localhost');
    for (const directive of ["default-src 'self'", 'img-src', 'asset:', "font-src 'self' data:"])
      assert.ok(page.csp?.includes(directive), `the policy lacks ${directive}: ${page.csp}`);
    const directives = new Map(page.csp.split(';').map((part) => part.trim().split(/\s+/)).map(([name, ...v]) => [name, v]));
    assert.deepEqual(directives.get('script-src'), ["'self'"]);
    // The page reaches no web origin at all: proofing runs in the back end.
    assert.deepEqual(directives.get('img-src'), ["'self'", 'data:', 'blob:', 'asset:']);
    assert.deepEqual(directives.get('connect-src'), ["'self'", 'ipc:', 'asset:', 'data:', 'blob:']);
  });

  it('runs no inline script and loads no image from the web', async () => {
    const requests = [];
    const server = createServer((request, response) => {
      requests.push(request.url);
      response.writeHead(200, { 'content-type': 'image/png' }).end(pngBytes(3, 2));
    });
    await new Promise((done) => server.listen(0, '127.0.0.1', done));
    try {
      const outcome = await app.page.evaluate(async (src) => {
        const script = document.createElement('script');
        script.textContent = 'window.__inlineRan = true;';
        document.body.appendChild(script);
        const image = await new Promise((done) => {
          const img = new Image();
          img.onload = () => done('loaded');
          img.onerror = () => done('refused');
          img.src = src;
        });
        script.remove();
        return { inlineRan: window.__inlineRan === true, image };
      }, `http://127.0.0.1:${server.address().port}/photo.png`);
      assert.deepEqual(outcome, { inlineRan: false, image: 'refused' });
      assert.deepEqual(requests, [], 'the image was never asked for');
    } finally {
      server.close();
    }
  });

  it('answers commands through the bridge, and refuses bad ones with an error', async () => {
    assert.deepEqual(await invoke(app, 'get_app_data_path'), { ok: true, value: join(dataDir, 'loupewise') });
    assert.deepEqual(await invoke(app, 'delete_everything', {}), {
      ok: false,
      value: 'Unknown command: delete_everything',
    });
    const wrongType = await invoke(app, 'get_assets_window', { folderId: 'f', filter: 'all', offset: '0', limit: 5 });
    assert.equal(wrongType.ok, false);
    assert.match(wrongType.value, /invalid args `offset` for command `get_assets_window`/);
    const missing = await invoke(app, 'set_asset_rating', { asset_id: 'a', ratingTag: 'keep' });
    assert.equal(missing.ok, false);
    assert.match(missing.value, /`assetId`/);
  });

  it('delivers back-end log lines to the page as events and prints them to its console', async () => {
    const printed = [];
    const onConsole = (message) => printed.push(message.text());
    app.page.on('console', onConsole);
    await app.page.evaluate(() => {
      window.__lines = [];
      window.__stopLines = window.loupewise.listen('log://line', (payload) => window.__lines.push(payload.line));
    });
    const backup = await invoke(app, 'backup_database');
    assert.equal(backup.ok, true, JSON.stringify(backup));
    await app.page.waitForFunction(() => window.__lines.some((line) => line.includes('Database backed up to')), {
      timeout: 30_000,
    });
    const line = await app.page.evaluate(() => window.__lines.find((l) => l.includes('Database backed up to')));
    assert.match(line, /^\[\d{4}-\d{2}-\d{2}\]\[\d{2}:\d{2}:\d{2}\]\[[^\]]+\]\[INFO\] Database backed up to /);
    assert.ok(line.endsWith(backup.value));
    await sleep(200);
    assert.ok(printed.includes(line), 'the page printed the line to its console');
    app.page.off('console', onConsole);
    await app.page.evaluate(() => window.__stopLines());
  });

  it('loads cached images through asset:// by path, and answers 404 for a missing file or one it does not know', async () => {
    const data = await invoke(app, 'get_app_data_path');
    const folder = join(data.value, 'cache', 'previews');
    mkdirSync(folder, { recursive: true });
    const image = join(folder, 'IMG 0001 #a%b \u00e9t\u00e9.png');
    writePng(image, 7, 5);
    const elsewhere = join(home.path, 'photos day #1');
    mkdirSync(elsewhere);
    writePng(join(elsewhere, 'stray.png'), 7, 5);
    const statuses = new Map();
    const onResponse = (response) => statuses.set(response.url(), response);
    app.page.on('response', onResponse);

    const loaded = await app.page.evaluate(
      (src) =>
        new Promise((done) => {
          const img = new Image();
          img.onload = () => done({ width: img.naturalWidth, height: img.naturalHeight });
          img.onerror = () => done('error');
          img.src = src;
        }),
      assetUrl(image),
    );
    assert.deepEqual(loaded, { width: 7, height: 5 });
    assert.equal(statuses.get(assetUrl(image))?.headers()['content-type'], 'image/png');

    // A missing file, a folder, a FIFO (which nobody ever writes to) and a
    // file neither cached nor in the library are not found, and the window
    // goes on answering meanwhile.
    const fifo = join(folder, 'pipe.png');
    execFileSync('mkfifo', [fifo]);
    for (const path of [join(folder, 'gone.png'), folder, fifo, join(elsewhere, 'stray.png')]) {
      for (const url of [assetUrl(path), `${assetUrl(path)}?thumbnail`]) {
        const [shown, answered] = await Promise.all([
          app.page.evaluate(
            (src) =>
              new Promise((done) => {
                const img = new Image();
                img.onload = () => done('loaded');
                img.onerror = () => done('error');
                img.src = src;
              }),
            url,
          ),
          invoke(app, 'get_app_data_path'),
        ]);
        assert.equal(shown, 'error', url);
        assert.equal(answered.ok, true, url);
        await sleep(200);
        assert.equal(statuses.get(url)?.status(), 404, url);
      }
    }
    app.page.off('response', onResponse);
  });

  it('lets the page reach the answer endpoint for large answers under its policy', async () => {
    // Large answers are read from ipc://localhost/<token>, once; an unknown
    // token is not found (and not refused by the content security policy).
    const url = 'ipc://localhost/00000000-0000-0000-0000-000000000000';
    const seen = [];
    const onResponse = (response) => response.url() === url && seen.push(response.status());
    const violations = [];
    const onConsole = (message) => message.text().includes('Content Security Policy') && violations.push(message.text());
    app.page.on('response', onResponse);
    app.page.on('console', onConsole);
    const outcome = await app.page.evaluate(
      (url) =>
        new Promise((done) => {
          const request = new XMLHttpRequest();
          request.open('GET', url);
          request.onload = () => done(`status ${request.status}`);
          request.onerror = () => done('error');
          request.send();
        }),
      url,
    );
    await sleep(200);
    app.page.off('response', onResponse);
    app.page.off('console', onConsole);
    assert.deepEqual(violations, []);
    assert.deepEqual(seen, [404], `the page saw ${outcome}`);
  });

  it('hands a second launch with the same data directory over to the running app', async () => {
    const second = await launch({ display: xvfb.display, dataHome: home.path });
    assert.equal(await exited(second.child, 30_000), 0);
    assert.equal(second.stdout, '', 'the second launch logs nothing');
    assert.equal(app.child.exitCode, null, 'the first app keeps running');
    assert.equal((await pageTargets(app)).length, 1, 'the first app keeps its one window');
    assert.equal((await invoke(app, 'get_app_data_path')).ok, true);
  });

  it('runs a separate app for a different data directory', async () => {
    const otherHome = tempFolder();
    const other = await start({ display: xvfb.display, dataHome: otherHome.path });
    try {
      const answer = await invoke(other, 'get_app_data_path');
      assert.deepEqual(answer, { ok: true, value: join(otherHome.path, 'com.loupewise.app', 'loupewise') });
    } finally {
      await stop(other);
      otherHome.remove();
    }
  });
});

describe('closing and starting again', () => {
  const home = tempFolder();
  after(() => home.remove());

  it('writes exactly the two exit lines when the window closes, and keeps local storage', async () => {
    const appData = join(home.path, 'com.loupewise.app');
    const first = await start({ display: xvfb.display, dataHome: home.path });
    try {
      assert.equal(existsSync(lockFileOf(appData)), true, 'the running app holds its lock');
      await first.page.evaluate(() => localStorage.setItem('ui-theme', 'light'));
      const before = logLines(first.stdout).length;
      // window.close() closes the main window as its close button does.
      await first.page.evaluate(() => setTimeout(() => window.close(), 50));
      assert.equal(await exited(first.child, 30_000), 0);
      assert.deepEqual(logLines(first.stdout).slice(before), EXIT_LINES);
      assert.equal(existsSync(lockFileOf(appData)), false, 'the lock file goes with the app');
    } finally {
      await stop(first);
    }
    const state = JSON.parse(readFileSync(join(appData, '.window-state.json'), 'utf8'));
    // A first start opens maximised, returning to the configured size when restored.
    assert.deepEqual(state.main, { fullscreen: false, height: 750, maximized: true, visible: true, width: 1180 });

    const second = await start({ display: xvfb.display, dataHome: home.path });
    try {
      assert.equal(await second.page.evaluate(() => localStorage.getItem('ui-theme')), 'light');
    } finally {
      assert.equal(await stop(second), 0);
      assert.deepEqual(logLines(second.stdout).slice(-2), EXIT_LINES, 'a terminated app also says goodbye');
      assert.equal(existsSync(lockFileOf(appData)), false);
    }
  });
});

/** The single-instance lock file of the app whose data folder is `dataDir`. */
function lockFileOf(dataDir) {
  const key = createHash('sha256').update(dataDir).digest('hex').slice(0, 24);
  return join(process.env.TMPDIR || tmpdir(), `loupewise-${key}.lock`);
}

describe('starting', () => {
  it('leaves one app when two launches race with the same data directory', async () => {
    const home = tempFolder();
    const launches = await Promise.all([
      launch({ display: xvfb.display, dataHome: home.path }),
      launch({ display: xvfb.display, dataHome: home.path }),
    ]);
    try {
      const firstToEnd = await Promise.race(launches.map((app) => exited(app.child, 90_000).then(() => app)));
      const survivor = launches.find((app) => app !== firstToEnd);
      assert.equal(firstToEnd.child.exitCode, 0);
      assert.equal(firstToEnd.stdout, '');
      await connect(survivor);
      assert.equal((await pageTargets(survivor)).length, 1);
      assert.equal((await invoke(survivor, 'get_app_data_path')).ok, true);
    } finally {
      for (const app of launches) await stop(app);
      home.remove();
    }
  });

  it('stops with the fatal message, shown in a message box, and no window when the catalogue cannot be opened', async () => {
    const home = tempFolder();
    // The app data directory is a file, so the catalogue cannot be created.
    writeFileSync(join(home.path, 'com.loupewise.app'), 'not a folder');
    const answers = join(home.path, 'answers');
    const app = await launch({ display: xvfb.display, dataHome: home.path, env: { LOUPEWISE_TEST_DIALOG_ANSWERS: answers } });
    try {
      const code = await exited(app.child, 60_000);
      assert.notEqual(code, 0);
      assert.match(app.stderr, /^Failed to initialize database/m);
      const shown = readFileSync(`${answers}.shown`, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line));
      assert.equal(shown.length, 1);
      assert.equal(shown[0].kind, 'message');
      assert.match(shown[0].message, /^Failed to initialize database: Failed to create database directory: /);
      assert.match(shown[0].message, /Automatic backups of the catalogue are kept in .*com\.loupewise\.app\/loupewise\/backups\./);
      assert.deepEqual(logLines(app.stdout), ['[loupewise_lib][INFO] Loupewise application starting up']);
      assert.equal(existsSync(join(home.path, 'com.loupewise.app', 'webview')), false);
    } finally {
      await stop(app);
      home.remove();
    }
  });
});
