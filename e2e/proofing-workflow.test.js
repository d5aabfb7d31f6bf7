// Online proofing in the real app against the real proofing service on
// loopback: a folder's keeps uploaded with the counts the website then holds,
// the code and link handed out and found again under "Website", the client's
// picks made through the service's client API, synced back while the client
// is still picking and once submitted, shown in the CLIENT view as the
// folder's own photos (rateable) and a web copy for a pick with no local
// file, their RAW originals exported, the code
// regenerated from the folder menu, and the links and picks kept across a
// restart. The app signs in through the shell (no keyring: the sign-in
// lasts until it quits); the test makes its own checks with a session of
// its own through the service's desktop API.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { appendFileSync, mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { clickText, invoke, service, sleep, start, stop, tempFolder, waitForText } from './harness.js';
import { inputValue, request, scanAndKeepAll, signInThroughShell, unlockAsClient, writeRawFiles } from './proofing-client.js';
import { NO_BUS, startProofingService } from './proofing-service.js';
import { screenForTheseTests } from './screen.js';

const EMAIL = 'ana@example.com';
const PASSWORD = 'correct horse battery';
const PREVIEW_LIMIT = 204_800;

const xvfb = screenForTheseTests();

describe('online proofing', () => {
  const home = tempFolder('loupewise-proofing-e2e-');
  const photos = join(home.path, 'wedding');
  const exportTo = join(home.path, 'delivery');
  const picks = join(home.path, 'picks.txt');
  let proofing;
  let session;
  let app;
  let folderId;
  let project;
  let code;

  const launchApp = async () => {
    const env = { LOUPEWISE_TEST_FOLDER_PICKS: picks, DBUS_SESSION_BUS_ADDRESS: NO_BUS };
    const started = await start({ display: xvfb.display, dataHome: join(home.path, 'data'), env });
    await started.page.waitForSelector('[data-testid="main-layout"]', { timeout: 30_000 });
    return started;
  };

  before(async () => {
    writeRawFiles(photos, 3);
    mkdirSync(exportTo);
    writeFileSync(picks, `${photos}\n`);
    proofing = await startProofingService({ email: EMAIL, password: PASSWORD });
    proofing.base = proofing.baseUrl;
    const signedIn = await request(proofing.base, 'POST', '/api/desktop/session', { json: { email: EMAIL, password: PASSWORD } });
    assert.equal(signedIn.status, 200, JSON.stringify(signedIn.body));
    session = signedIn.body;
    app = await launchApp();
    await signInThroughShell(app, proofing.base, EMAIL, PASSWORD);
  });

  after(async () => {
    if (app) await stop(app);
    if (proofing) await proofing.stop();
    home.remove();
  });

  it('uploads the keeps of a folder, each at most 204800 bytes on the service', async () => {
    folderId = await scanAndKeepAll(app, 3);
    const { page } = app;
    await page.click('[data-testid="filter-keep"]');
    await page.click('[data-testid="upload-to-website"]');
    await page.waitForSelector('[data-testid="upload-dialog"]');
    await waitForText(page, '[data-testid="pending-count"]', '3 pending');
    // The client may pick every photo unless told otherwise; a limit above the count is held at it.
    assert.equal(await inputValue(page, 'selection-limit'), '3');
    await page.click('[data-testid="selection-limit"]', { count: 3 });
    await page.keyboard.type('9');
    assert.equal(await inputValue(page, 'selection-limit'), '3');
    await page.click('[data-testid="selection-limit"]', { count: 3 });
    await page.keyboard.type('2');
    await clickText(page, '[data-testid="upload-dialog"] button', 'Start upload');
    await page.waitForFunction(() => document.querySelector('[data-testid="access-code"]')?.value.length > 0, { timeout: 60_000 });
    // The counts are final: nothing pending, all three on the website, nothing new to send.
    await waitForText(page, '[data-testid="pending-count"]', '0 pending');
    await waitForText(page, '[data-testid="website-count"]', '3 photos on the website');
    assert.deepEqual(await page.$eval('[data-testid="start-upload"]', (button) => [button.textContent, button.disabled]), ['Upload new keeps', true]);

    const listed = await request(proofing.base, 'GET', '/api/desktop/projects', { token: session.accessToken });
    assert.equal(listed.body.projects.length, 1);
    project = listed.body.projects[0];
    code = await inputValue(page, 'access-code');
    assert.equal(project.activeAccessCode.code, code);
    assert.equal(project.sourceFolderId, folderId);
    assert.equal(project.name, 'wedding');
    assert.equal(project.selectionLimit, 2);

    const cookie = await unlockAsClient(proofing.base, project.slug, code);
    const gallery = await request(proofing.base, 'GET', `/api/client/projects/${project.slug}`, { cookie });
    assert.deepEqual(gallery.body.photos.map((photo) => photo.fileName).sort(), ['DSC_0001.jpg', 'DSC_0002.jpg', 'DSC_0003.jpg']);
    for (const photo of gallery.body.photos) {
      const bytes = await fetch(proofing.base + photo.previewUrl).then((response) => response.arrayBuffer());
      assert.ok(bytes.byteLength > 0 && bytes.byteLength <= PREVIEW_LIMIT, `${photo.fileName}: ${bytes.byteLength} bytes`);
    }
  });

  it('gives the client link and a fresh code', async () => {
    const { page } = app;
    assert.equal(await inputValue(page, 'client-link'), `${proofing.base}/en/select/${project.slug}`);
    await page.click('[data-testid="copy-link"]');
    await page.waitForSelector('[data-testid="copy-link"] .lucide-check');
    const copied = await service(app, 'clipboard.readText');
    assert.deepEqual(copied, { ok: true, value: `${proofing.base}/en/select/${project.slug}` });
    await clickText(page, '[data-testid="upload-dialog"] button', 'Generate code');
    await page.waitForFunction((old) => document.querySelector('[data-testid="access-code"]').value !== old, {}, code);
    code = await inputValue(page, 'access-code');
    await page.keyboard.press('Escape');
    await page.waitForSelector('[data-testid="upload-dialog"]', { hidden: true });
  });

  it('keeps a "Website" control for the published folder that opens its link and code', async () => {
    const { page } = app;
    assert.equal(await page.$('[data-testid="upload-to-website"]'), null);
    await page.click('[data-testid="website"]');
    await page.waitForSelector('[data-testid="upload-dialog"]');
    await waitForText(page, '[data-testid="website-count"]', '3 photos on the website');
    await waitForText(page, '[data-testid="pending-count"]', '0 pending');
    assert.equal(await inputValue(page, 'client-link'), `${proofing.base}/en/select/${project.slug}`);
    assert.equal(await inputValue(page, 'access-code'), code);
    const buttons = await page.$$eval('[data-testid="upload-dialog"] button', (all) => all.map((button) => button.textContent.trim()));
    for (const label of ['Copy link', 'Upload new keeps', 'Regenerate code']) assert.ok(buttons.includes(label), `${label} in ${buttons}`);
    await page.keyboard.press('Escape');
    await page.waitForSelector('[data-testid="upload-dialog"]', { hidden: true });
  });

  it('brings the client\'s picks back while the client is still picking, then as submitted', async () => {
    // A photo on the website that no file of the folder matches.
    const extra = spawnSync('convert', ['-size', '64x48', 'xc:gray', 'jpg:-']).stdout;
    const form = new FormData();
    form.append('file', new Blob([extra], { type: 'image/jpeg' }), 'OTHER_0009.jpg');
    form.append('originalFileName', 'OTHER_0009.jpg');
    const added = await fetch(`${proofing.base}/api/desktop/projects/${project.id}/photos`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${session.accessToken}` },
      body: form,
    });
    assert.equal(added.status, 201, await added.text());
    const widened = await request(proofing.base, 'PATCH', `/api/desktop/projects/${project.id}`, { json: { selectionLimit: 3 }, token: session.accessToken });
    assert.equal(widened.status, 200, JSON.stringify(widened.body));

    const cookie = await unlockAsClient(proofing.base, project.slug, code);
    const gallery = await request(proofing.base, 'GET', `/api/client/projects/${project.slug}`, { cookie });
    const chosen = gallery.body.photos.filter((photo) => photo.fileName !== 'DSC_0002.jpg');
    for (const photo of chosen) {
      const picked = await request(proofing.base, 'PUT', `/api/client/projects/${project.slug}/picks/${photo.id}`, { cookie });
      assert.equal(picked.status, 200, JSON.stringify(picked.body));
    }

    const { page } = app;
    await page.click('[aria-label="Expand Folders"]').catch(() => {});
    await page.click('[data-testid="sync-client-selections"]');
    await waitForText(page, '[data-testid="filter-client-selected"]', 'CLIENT(3)in progress');
    await page.waitForFunction(() => document.body.textContent.includes('wedding · 3 in progress'));

    assert.equal((await request(proofing.base, 'POST', `/api/client/projects/${project.slug}/submit`, { cookie })).status, 200);
    await page.waitForSelector('[data-testid="sync-client-selections"]:not([disabled])');
    await page.click('[data-testid="sync-client-selections"]');
    await waitForText(page, '[data-testid="filter-client-selected"]', 'CLIENT(3)');
    await page.waitForFunction(() => document.body.textContent.includes('Synced 1 project · 3 photos'));
  });

  it('shows the folder\'s own photos for the picks, rateable, and the pick without a file as a web copy', async () => {
    const { page } = app;
    const kept = await invoke(app, 'proofing_picks', {});
    const order = kept.value.selections[folderId].photos.map((photo) => photo.fileName);
    await page.click('[data-testid="filter-client-selected"]');
    await waitForText(page, '[data-testid="workspace-position"]', '1 / 3');
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="filmstrip-cell"]').length === 3);
    const stepTo = async (fileName) => {
      for (let n = 0; n < 3 && !(await page.$eval('[data-testid="info-panel"]', (panel) => panel.textContent)).includes(fileName); n += 1)
        await page.keyboard.press('ArrowRight');
      await waitForText(page, '[data-testid="info-panel"]', new RegExp(fileName.replace('.', '\\.')));
    };
    // The matched pick is the RAW file of the folder, with its own preview; a rating key rates it.
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    await stepTo('DSC_0001.NEF');
    await page.waitForFunction(() => {
      const image = document.querySelector('[data-testid="viewer-image"]');
      return image && !image.src.startsWith('http') && image.complete && image.naturalWidth > 0;
    }, { timeout: 30_000 });
    assert.equal(await page.$('[data-testid="not-in-folder"]'), null);
    await page.keyboard.press('KeyX');
    await sleep(1500);
    const listed = await invoke(app, 'get_assets_window', { folderId, filter: 'all', offset: 0, limit: 100 });
    assert.deepEqual(
      listed.value.map((asset) => `${asset.fileName}:${asset.ratingTag}`).sort(),
      ['DSC_0001.NEF:reject', 'DSC_0002.NEF:keep', 'DSC_0003.NEF:keep'],
    );
    // The pick no file matches stays, as the web copy marked "not in this folder"; rating keys leave it be.
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    for (let n = 0; n < order.indexOf('OTHER_0009.jpg'); n += 1) await page.keyboard.press('ArrowRight');
    await waitForText(page, '[data-testid="info-panel"] [data-testid="not-in-folder"]', 'Web copy · not in this folder');
    // Its picture is the back end's local re-encoded copy, never the service's address.
    await page.waitForFunction(() => {
      const image = document.querySelector('[data-testid="viewer-image"]');
      return image && image.src.startsWith('asset:') && image.complete && image.naturalWidth > 0;
    }, { timeout: 30_000 });
    await page.keyboard.press('KeyX');
    await sleep(1500);
    const after = await invoke(app, 'get_assets_window', { folderId, filter: 'all', offset: 0, limit: 100 });
    assert.deepEqual(after.value.map((asset) => asset.ratingTag).sort(), ['keep', 'keep', 'reject']);
  });

  it('exports the RAW originals of the picks', async () => {
    const { page } = app;
    await page.click('[data-testid="export-client-picks"]');
    await waitForText(page, '[data-testid="export-client-picks-dialog"]', /Found 2\/3/);
    appendFileSync(picks, `${exportTo}\n`);
    await clickText(page, '[data-testid="export-client-picks-dialog"] button', 'Change');
    await waitForText(page, '[data-testid="export-destination"]', exportTo);
    await page.click('[data-testid="start-export"]');
    await page.waitForSelector('[data-testid="export-client-picks-dialog"]', { hidden: true, timeout: 30_000 });
    assert.deepEqual(readdirSync(exportTo).sort(), ['DSC_0001.NEF', 'DSC_0003.NEF']);
  });

  it('regenerates the access code from the folder menu', async () => {
    const { page } = app;
    await page.click(`[data-folder-id="${folderId}"]`, { button: 'right' });
    await clickText(page, '[role="menuitem"]', 'Regenerate access code');
    await page.waitForFunction(() => document.body.textContent.includes('Access code regenerated'));
    const listed = await request(proofing.base, 'GET', '/api/desktop/projects', { token: session.accessToken });
    const fresh = listed.body.projects[0].activeAccessCode.code;
    assert.notEqual(fresh, code);
    const stored = await invoke(app, 'proofing_picks', {});
    assert.deepEqual(stored.value.links[folderId], { projectId: project.id, slug: project.slug, code: fresh });
    const old = await request(proofing.base, 'POST', `/api/client/projects/${project.slug}/unlock`, { json: { code } });
    assert.equal(old.status, 401);
  });

  it('keeps the links and the client picks in the catalogue across a restart, and takes old page records once', async () => {
    const before = (await invoke(app, 'proofing_picks', {})).value;
    // An old record of the page, from before the catalogue kept them: the catalogue's own link wins.
    const stale = JSON.stringify({ state: { linkedByFolderId: { [folderId]: { projectId: 'old', slug: 'old', code: null } } }, version: 0 });
    await app.page.evaluate((text) => localStorage.setItem('loupewise-project-links', text), stale);
    await stop(app);
    app = await launchApp();
    const { page } = app;
    await waitForText(page, '[data-testid="filter-client-selected"]', 'CLIENT(3)');
    assert.equal(await page.evaluate(() => localStorage.getItem('loupewise-project-links')), null);
    const after = (await invoke(app, 'proofing_picks', {})).value;
    assert.deepEqual(after.links, before.links);
    assert.deepEqual(
      after.selections[folderId].photos.map((photo) => photo.fileName).sort(),
      ['DSC_0001.jpg', 'DSC_0003.jpg', 'OTHER_0009.jpg'],
    );
  });
});
