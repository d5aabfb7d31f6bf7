// The desktop services the page calls directly, end to end: the real app
// under Xvfb, its page calling window.loupewise.services, the test hooks
// answering dialogs and playing drags and menu clicks.
import assert from 'node:assert/strict';
import { createHash, generateKeyPairSync, sign } from 'node:crypto';
import { chmodSync, copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { callService, EXIT_LINES, exited, logLines, service, sleep, start, stop, tempFolder } from './harness.js';
import { screenForTheseTests } from './screen.js';

function linesOf(path) {
  return existsSync(path) ? readFileSync(path, 'utf8').split('\n').filter(Boolean) : [];
}

/** Runs updater.downloadAndInstall in the page; resolves with its outcome and the progress it reported. */
function installUpdate(app) {
  return app.page.evaluate(() => {
    const progress = [];
    return window.loupewise.services.updater.downloadAndInstall((step) => progress.push(step)).then(
      () => ({ outcome: { ok: true }, progress }),
      (error) => ({ outcome: { ok: false, value: error.message }, progress }),
    );
  });
}

const xvfb = screenForTheseTests();

describe('the desktop services of a running app', () => {
  const home = tempFolder();
  const hooks = {
    picks: join(home.path, 'picks'),
    answers: join(home.path, 'answers'),
    opened: join(home.path, 'opened'),
  };
  let app;

  before(async () => {
    app = await start({
      display: xvfb.display,
      dataHome: home.path,
      env: {
        LOUPEWISE_TEST_HOOKS: '1',
        LOUPEWISE_TEST_FOLDER_PICKS: hooks.picks,
        LOUPEWISE_TEST_DIALOG_ANSWERS: hooks.answers,
        LOUPEWISE_TEST_OPENED_LINKS: hooks.opened,
        LC_ALL: '',
        LC_MESSAGES: '',
        LANG: 'zh_TW.UTF-8',
        // Physical pixels differ from the page's own.
        QT_SCALE_FACTOR: '1.25',
      },
    });
  });
  after(async () => {
    if (app) await stop(app);
    home.remove();
  });

  it('picks folders through the folder picker', async () => {
    const folder = join(home.path, 'raw files');
    mkdirSync(folder);
    writeFileSync(hooks.picks, `${folder}\ncancel\n`);
    assert.deepEqual(await service(app, 'dialog.pickFolder', 'Select directory'), { ok: true, value: folder });
    assert.deepEqual(await service(app, 'dialog.pickFolder', 'Select output folder'), { ok: true, value: null });
    const none = await service(app, 'dialog.pickFolder', 'Select directory');
    assert.deepEqual(none, { ok: false, value: 'The folder picker could not be shown' });
  });

  it('asks questions and shows messages, answered by the test', async () => {
    writeFileSync(hooks.answers, 'yes\nno\n');
    const question = 'Update available: 0.2.0\n\nWould you like to install this update now?';
    assert.deepEqual(await service(app, 'dialog.confirm', question), { ok: true, value: true });
    assert.deepEqual(await service(app, 'dialog.confirm', 'Restart now?', { title: 'Restart', okLabel: 'Restart' }), {
      ok: true,
      value: false,
    });
    assert.deepEqual(await service(app, 'dialog.message', 'Update failed', { kind: 'error' }), {
      ok: true,
    });
    const wrongKind = await service(app, 'dialog.message', 'x', { kind: 'fatal' });
    assert.deepEqual(wrongKind, { ok: false, value: 'Unknown message kind: fatal' });
    const shown = linesOf(`${hooks.answers}.shown`).map((line) => JSON.parse(line));
    assert.deepEqual(shown, [
      { kind: 'confirm', title: 'Loupewise', message: question },
      { kind: 'confirm', title: 'Restart', message: 'Restart now?' },
      { kind: 'message', title: 'Loupewise', message: 'Update failed' },
    ]);
  });

  it('puts text on the clipboard and reads it back', async () => {
    const text = 'Access code: 7F3K-29QD · 访问码 ✓';
    assert.deepEqual(await service(app, 'clipboard.writeText', text), { ok: true });
    assert.deepEqual(await service(app, 'clipboard.readText'), { ok: true, value: text });
  });

  it('tells the locale and the platform', async () => {
    assert.deepEqual(await service(app, 'os.locale'), { ok: true, value: 'zh-TW' });
    assert.deepEqual(await service(app, 'os.platform'), { ok: true, value: 'linux' });
  });

  it('opens web and mail links and refuses everything else', async () => {
    assert.equal((await service(app, 'opener.openUrl', 'https://loupewise.example/help')).ok, true);
    assert.equal((await service(app, 'opener.openUrl', 'mailto:feedback@loupewise.example')).ok, true);
    const mail = 'mailto:feedback@loupewise.example?subject=Loupewise%200.1.0&body=Hello';
    assert.equal((await service(app, 'opener.openUrl', mail)).ok, true);
    for (const link of ['file:///etc/passwd', 'javascript:alert(1)', 'loupewise://x']) {
      const refused = await service(app, 'opener.openUrl', link);
      assert.equal(refused.ok, false, link);
      assert.match(refused.value, /only http, https and mailto links are opened/);
    }
    const attached = await service(app, 'opener.openUrl', 'mailto:a@loupewise.example?subject=x&Attach=/etc/passwd');
    assert.equal(attached.ok, false);
    assert.match(attached.value, /a mailto link may carry only subject and body, not "Attach"/);
    assert.deepEqual(linesOf(hooks.opened), ['https://loupewise.example/help', 'mailto:feedback@loupewise.example', mail]);
  });

  it('tells the status of paths, and reads no file for the page', async () => {
    const file = join(home.path, 'preview 01.jpg');
    const bytes = Buffer.from(Array.from({ length: 70000 }, (_, i) => (i * 31) % 256));
    writeFileSync(file, bytes);
    assert.deepEqual(await callService(app, 'fs.readFile', { path: file }), {
      ok: false,
      value: 'Unknown desktop service: fs.readFile',
    });
    assert.equal(await app.page.evaluate(() => typeof window.loupewise.services.fs.readFile), 'undefined');

    const status = await service(app, 'fs.stat', file);
    assert.deepEqual(status, {
      ok: true,
      value: { isFile: true, isDirectory: false, size: bytes.length, modifiedMs: Math.floor(statSync(file).mtimeMs) },
    });
    const folder = await service(app, 'fs.stat', home.path);
    assert.equal(folder.value.isDirectory, true);
    assert.deepEqual(await service(app, 'fs.stat', join(home.path, 'missing')), { ok: true, value: null });
  });

  it('tells the page about drags of files, in physical pixels, and keeps them from the web view', async () => {
    const folder = join(home.path, 'dropped folder');
    mkdirSync(folder, { recursive: true });
    const file = join(home.path, 'IMG_0001.CR3');
    writeFileSync(file, 'raw');
    await app.page.evaluate(() => {
      window.__drags = [];
      window.__htmlDrags = 0;
      window.__stopDrags = window.loupewise.services.dragDrop.listen((event) => window.__drags.push(event));
      for (const type of ['dragenter', 'dragover', 'drop'])
        document.addEventListener(type, () => (window.__htmlDrags += 1), true);
    });
    const steps = [
      { type: 'enter', x: 100, y: 120, paths: [file, folder] },
      { type: 'over', x: 300, y: 200, paths: [file, folder] },
      { type: 'drop', x: 300, y: 200, paths: [file, folder] },
      { type: 'enter', x: 40, y: 50, paths: [file] },
      { type: 'leave', x: 0, y: 0, paths: [] },
    ];
    for (const step of steps) assert.deepEqual(await callService(app, 'test.drag', step), { ok: true, value: null });
    await app.page.waitForFunction(() => window.__drags.length === 5, { timeout: 10_000 });
    const { drags, htmlDrags, ratio, url } = await app.page.evaluate(() => ({
      drags: window.__drags,
      htmlDrags: window.__htmlDrags,
      ratio: window.devicePixelRatio,
      url: location.href,
    }));
    assert.equal(ratio, 1.25);
    const at = (x, y) => ({ x: Math.round(x * ratio), y: Math.round(y * ratio) });
    assert.deepEqual(drags, [
      { type: 'enter', paths: [file, folder], position: at(100, 120) },
      { type: 'over', position: at(300, 200) },
      { type: 'drop', paths: [file, folder], position: at(300, 200) },
      { type: 'enter', paths: [file], position: at(40, 50) },
      { type: 'leave' },
    ]);
    assert.equal(htmlDrags, 0, 'the web view got none of these drags');
    assert.equal(url, 'app://localhost/', 'the page stayed');
    await app.page.evaluate(() => window.__stopDrags());
  });

  it('builds the native menu from a description and reports its activations', async () => {
    const description = {
      submenus: [
        {
          label: 'Loupewise',
          items: [
            { kind: 'action', id: 'app.about', label: 'About Loupewise' },
            { kind: 'separator' },
            { kind: 'action', id: 'app.preferences', label: 'Preferences...', accelerator: 'CmdOrCtrl+,' },
            { kind: 'separator' },
            { kind: 'standard', role: 'hide', label: 'Hide Loupewise' },
            { kind: 'standard', role: 'hideOthers', label: 'Hide Others' },
            { kind: 'standard', role: 'showAll', label: 'Show All' },
            { kind: 'separator' },
            { kind: 'standard', role: 'quit', label: 'Quit Loupewise' },
          ],
        },
        {
          label: 'View',
          items: [{ kind: 'action', id: 'view.left', label: 'Toggle Left Dock', accelerator: 'CmdOrCtrl+1' }],
        },
      ],
    };
    assert.deepEqual(await service(app, 'menu.set', description), { ok: true });
    const built = await callService(app, 'test.menu');
    assert.deepEqual(
      built.value.submenus.map((menu) => [menu.label, menu.items.map((item) => item.label ?? '—')]),
      [
        ['Loupewise', ['About Loupewise', '—', 'Preferences...', '—', 'Hide Loupewise', '—', 'Quit Loupewise']],
        ['View', ['Toggle Left Dock']],
      ],
    );
    assert.equal(built.value.submenus[0].items[2].accelerator, 'Ctrl+,');

    await app.page.evaluate(() => {
      window.__actions = [];
      window.loupewise.services.menu.onAction((id) => window.__actions.push(id));
    });
    assert.equal((await callService(app, 'test.activateMenuItem', { id: 'view.left' })).ok, true);
    assert.equal((await callService(app, 'test.activateMenuItem', { id: 'app.preferences' })).ok, true);
    await app.page.waitForFunction(() => window.__actions.length === 2, { timeout: 10_000 });
    assert.deepEqual(await app.page.evaluate(() => window.__actions), ['view.left', 'app.preferences']);

    const broken = await service(app, 'menu.set', {
      submenus: [{ label: 'View', items: [{ kind: 'action', id: 'x', label: 'X', accelerator: 'Ctrl+Nope' }] }],
    });
    assert.equal(broken.ok, false);
    assert.match(broken.value, /^Cannot build the menu: .*unknown key "Nope"/);
    assert.equal((await callService(app, 'test.menu')).value.submenus.length, 2, 'the menu before stays');
  });

  it('maximises and restores the window', async () => {
    // A first start opens maximised; toggling twice comes back to that.
    const first = await service(app, 'window.isMaximized');
    assert.equal(first.ok, true);
    assert.equal((await service(app, 'window.toggleMaximize')).ok, true);
    assert.deepEqual(await service(app, 'window.isMaximized'), { ok: true, value: !first.value });
    assert.equal((await service(app, 'window.toggleMaximize')).ok, true);
    assert.deepEqual(await service(app, 'window.isMaximized'), { ok: true, value: first.value });
    assert.equal((await service(app, 'window.minimize')).ok, true);
  });

  it('says the updater is not set up while the build holds placeholders', async () => {
    const check = await service(app, 'updater.check');
    assert.equal(check.ok, false);
    assert.match(check.value, /^Updates are not set up in this build/);
    const install = await installUpdate(app);
    assert.deepEqual(install.outcome, { ok: false, value: 'There is no update to install: check for updates first' });
  });
});

describe('ending the app from the page', () => {
  it('exits with the code the page asks for, after the exit lines', async () => {
    const home = tempFolder();
    const app = await start({ display: xvfb.display, dataHome: home.path });
    try {
      const before = logLines(app.stdout).length;
      // The page goes with the app, so nobody waits for the answer.
      await app.page.evaluate(() => setTimeout(() => window.loupewise.services.process.exit(3), 50));
      assert.equal(await exited(app.child, 30_000), 3);
      assert.deepEqual(logLines(app.stdout).slice(before), EXIT_LINES);
    } finally {
      await stop(app);
      home.remove();
    }
  });

  it('relaunches: the app ends in order and a new one takes over the same data directory', async () => {
    const home = tempFolder();
    const dataDir = join(home.path, 'com.loupewise.app');
    const app = await start({ display: xvfb.display, dataHome: home.path });
    let relaunched = null;
    try {
      await app.page.evaluate(() => localStorage.setItem('marker', 'kept'));
      await app.page.evaluate(() => setTimeout(() => window.loupewise.services.process.relaunch(), 50));
      assert.equal(await exited(app.child, 30_000), 0);
      assert.deepEqual(logLines(app.stdout).slice(-2), EXIT_LINES);

      // The new process holds the single-instance lock of the data directory
      // and serves the same DevTools port.
      const key = createHash('sha256').update(dataDir).digest('hex').slice(0, 24);
      const lock = join(process.env.TMPDIR || tmpdir(), `loupewise-${key}.lock`);
      const deadline = Date.now() + 60_000;
      while (Date.now() < deadline) {
        const pid = Number(linesOf(lock)[0]);
        if (pid && pid !== app.child.pid && existsSync(`/proc/${pid}`)) {
          relaunched = pid;
          break;
        }
        await sleep(200);
      }
      assert.ok(relaunched, 'a new app holds the lock');
      let answered = false;
      while (!answered && Date.now() < deadline) {
        answered = await fetch(`http://127.0.0.1:${app.port}/json/list`)
          .then(async (response) => (await response.json()).some((target) => target.url === 'app://localhost/'))
          .catch(() => false);
        if (!answered) await sleep(200);
      }
      assert.ok(answered, 'the new app shows the front end');
    } finally {
      if (relaunched) {
        process.kill(relaunched, 'SIGTERM');
        const deadline = Date.now() + 20_000;
        while (existsSync(`/proc/${relaunched}`) && Date.now() < deadline) await sleep(100);
        if (existsSync(`/proc/${relaunched}`)) process.kill(relaunched, 'SIGKILL');
      }
      await stop(app);
      home.remove();
    }
  });
});

/** Serves `routes` (path → { body, type }) on a loopback port; resolves with { url(path), close }. */
function serveUpdates(routes) {
  const server = createServer((request, response) => {
    const route = routes.get(request.url);
    if (!route) {
      response.writeHead(404).end('not here');
      return;
    }
    response.writeHead(200, { 'Content-Type': route.type, 'Content-Length': route.body.length }).end(route.body);
  });
  return new Promise((resolve) =>
    server.listen(0, '127.0.0.1', () =>
      resolve({
        url: (path) => `http://127.0.0.1:${server.address().port}${path}`,
        close: () => new Promise((done) => server.close(done)),
      }),
    ),
  );
}

describe('updating from a loopback update server', () => {
  const home = tempFolder();
  const target = join(home.path, 'installed', 'loupewise');
  const keys = generateKeyPairSync('ed25519');
  // The raw 32-byte key: the last 32 bytes of its DER form.
  const publicKey = keys.publicKey.export({ format: 'der', type: 'spki' }).subarray(-32).toString('base64');
  const newExecutable = Buffer.concat([Buffer.from('#!/bin/sh\necho updated\n'), Buffer.alloc(2_000_000, 0x23)]);
  const routes = new Map();
  let server;
  let app;

  /** Publishes a manifest for `version` naming `executable`, signed by `signer`, and serves `served` as the file. */
  function publish(version, executable, { signer = keys.privateKey, served = executable } = {}) {
    const sha256 = createHash('sha256').update(executable).digest('hex');
    const signature = sign(null, Buffer.from(`loupewise-update\n${version}\n${sha256}\n`), signer).toString('base64');
    routes.set('/latest.json', {
      type: 'application/json',
      body: Buffer.from(JSON.stringify({ version, notes: 'Faster culling', url: '/loupewise-new', sha256, signature })),
    });
    routes.set('/loupewise-new', { type: 'application/octet-stream', body: served });
  }

  before(async () => {
    mkdirSync(join(home.path, 'installed'));
    copyFileSync('/bin/true', target);
    chmodSync(target, 0o755);
    server = await serveUpdates(routes);
    app = await start({
      display: xvfb.display,
      dataHome: home.path,
      env: {
        LOUPEWISE_TEST_UPDATE_MANIFEST_URL: server.url('/latest.json'),
        LOUPEWISE_TEST_UPDATE_PUBLIC_KEY: publicKey,
        LOUPEWISE_TEST_UPDATE_TARGET: target,
      },
    });
  });
  after(async () => {
    if (app) await stop(app);
    await server?.close();
    home.remove();
  });

  it('refuses a manifest with a bad signature, and a download that is not the signed file', async () => {
    const before = readFileSync(target);
    const stranger = generateKeyPairSync('ed25519');
    publish('0.2.0', newExecutable, { signer: stranger.privateKey });
    const check = await service(app, 'updater.check');
    assert.equal(check.ok, false);
    assert.match(check.value, /signature does not match .*it was refused/);

    const tampered = Buffer.from(newExecutable);
    tampered[30] = 0x58;
    publish('0.2.0', newExecutable, { served: tampered });
    assert.deepEqual(await service(app, 'updater.check'), { ok: true, value: { version: '0.2.0', notes: 'Faster culling' } });
    const { outcome } = await installUpdate(app);
    assert.equal(outcome.ok, false);
    assert.match(outcome.value, /does not match the signed hash .*nothing was installed/);
    assert.ok(readFileSync(target).equals(before), 'the executable is unchanged');
    assert.deepEqual(readdirSync(dirname(target)), ['loupewise'], 'no partial download is left');
  });

  it('answers that there is no update for the version it runs or an older one', async () => {
    for (const version of ['0.1.0', '0.0.9']) {
      publish(version, newExecutable);
      assert.deepEqual(await service(app, 'updater.check'), { ok: true, value: null }, version);
    }
  });

  it('installs a signed update with progress in place of the executable', async () => {
    publish('0.2.0', newExecutable);
    assert.equal((await service(app, 'updater.check')).ok, true);
    const { outcome, progress } = await installUpdate(app);
    assert.deepEqual(outcome, { ok: true });
    assert.ok(progress.length >= 1);
    assert.deepEqual(progress.at(-1), { downloaded: newExecutable.length, total: newExecutable.length });
    assert.ok(readFileSync(target).equals(newExecutable), 'the new executable is in place');
    assert.equal(statSync(target).mode & 0o777, 0o755);
  });
});
