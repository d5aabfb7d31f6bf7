// Two clients on one gallery in the real app against the real proofing
// service on loopback: each unlocks under a name, picks, one comments and
// one marks a pick "not sure"; the sync tells of the new selection, the info
// panel shows who picked a photo and what they said, the CLIENT view shows
// one person's picks, and the export writes comments.csv beside the RAW
// originals. The gallery's options: a closed gallery is reopened and the
// clients' download switched on from the app.
import assert from 'node:assert/strict';
import { appendFileSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { clickText, invoke, start, stop, tempFolder, waitForText } from './harness.js';
import { request, scanAndKeepAll, signInThroughShell, unlockAsClient, writeRawFiles } from './proofing-client.js';
import { NO_BUS, startProofingService } from './proofing-service.js';
import { screenForTheseTests } from './screen.js';

const EMAIL = 'studio@example.com';
const PASSWORD = 'correct horse battery';
const COMMENT = '=print this, 30×40 "large"';

const xvfb = screenForTheseTests();

describe('comments and people of a gallery', () => {
  const home = tempFolder('loupewise-proofing-comments-e2e-');
  const photos = join(home.path, 'studio');
  const exportTo = join(home.path, 'delivery');
  const picks = join(home.path, 'picks.txt');
  let proofing;
  let app;
  let folderId;

  /** Unlocks the gallery as `name`; resolves with a function sending client requests with its cookie. */
  const asClient = async (slug, code, name) => {
    const cookie = await unlockAsClient(proofing.baseUrl, slug, code, name);
    return async (method, path, json) => {
      const answer = await request(proofing.baseUrl, method, `/api/client/projects/${slug}${path}`, { cookie, json });
      assert.equal(answer.status, 200, `${method} ${path}: ${JSON.stringify(answer.body)}`);
      return answer.body;
    };
  };

  before(async () => {
    writeRawFiles(photos, 2);
    mkdirSync(exportTo);
    writeFileSync(picks, `${photos}\n`);
    proofing = await startProofingService({ email: EMAIL, password: PASSWORD });
    app = await start({
      display: xvfb.display,
      dataHome: join(home.path, 'data'),
      env: { LOUPEWISE_TEST_FOLDER_PICKS: picks, DBUS_SESSION_BUS_ADDRESS: NO_BUS },
    });
    await app.page.waitForSelector('[data-testid="main-layout"]', { timeout: 30_000 });
    await signInThroughShell(app, proofing.baseUrl, EMAIL, PASSWORD);
  });

  after(async () => {
    if (app) await stop(app);
    if (proofing) await proofing.stop();
    home.remove();
  });

  it('syncs what two named clients picked and said, and tells of the new selection', async () => {
    folderId = await scanAndKeepAll(app, 2);
    const uploaded = await invoke(app, 'proofing_upload_folder', { folderId, projectName: 'Studio', selectionLimit: 2, language: 'en' });
    assert.equal(uploaded.ok, true, JSON.stringify(uploaded));
    const { slug, code } = uploaded.value;

    const anna = await asClient(slug, code, 'Anna');
    const gallery = await anna('GET', '');
    const idOf = (name) => gallery.photos.find((photo) => photo.fileName === name).id;
    await anna('PUT', `/picks/${idOf('DSC_0001.jpg')}`);
    await anna('PUT', `/comments/${idOf('DSC_0001.jpg')}`, { text: COMMENT });
    const fang = await asClient(slug, code, '王芳');
    await fang('PUT', `/picks/${idOf('DSC_0002.jpg')}`);
    await fang('PUT', `/picks/${idOf('DSC_0002.jpg')}/unsure`);
    await anna('POST', '/submit');

    const { page } = app;
    await page.click('[aria-label="Expand Folders"]').catch(() => {});
    await page.click('[data-testid="sync-client-selections"]');
    await page.waitForFunction(() => document.body.textContent.includes('New selection from Studio'), { timeout: 30_000 });
    await page.waitForSelector(`[data-folder-id="${folderId}"] [data-testid="new-selection"]`);
    await waitForText(page, '[data-testid="filter-client-selected"]', 'CLIENT(2)');
  });

  it("shows each photo's pickers, \"not sure\" marks and comments in the info panel", async () => {
    const { page } = app;
    await page.click('[data-testid="filter-client-selected"]');
    await waitForText(page, '[data-testid="workspace-position"]', /\/ 2$/);
    const panelShows = async (fileName) => {
      for (let n = 0; n < 2 && !(await page.$eval('[data-testid="info-panel"]', (panel) => panel.textContent)).includes(fileName); n += 1)
        await page.keyboard.press('ArrowRight');
      await waitForText(page, '[data-testid="info-panel"]', new RegExp(fileName.replace('.', '\\.')));
    };
    await page.keyboard.press('ArrowLeft');
    await panelShows('DSC_0001.NEF');
    await waitForText(page, '[data-testid="info-panel"] [data-testid="client-comments"]', `Anna: ${COMMENT}`);
    await waitForText(page, '[data-testid="info-panel"] [data-testid="client-pickers"]', 'Anna');
    await panelShows('DSC_0002.NEF');
    await waitForText(page, '[data-testid="info-panel"] [data-testid="client-pickers"]', '王芳 · Not sure');
    assert.equal(await page.$('[data-testid="info-panel"] [data-testid="client-comments"]'), null);

    // One person's picks, then everyone's again.
    await page.select('[data-testid="client-person"]', '0');
    await waitForText(page, '[data-testid="workspace-position"]', '1 / 1');
    await waitForText(page, '[data-testid="info-panel"] [data-testid="client-pickers"]', 'Anna');
    await page.select('[data-testid="client-person"]', 'everyone');
    await waitForText(page, '[data-testid="workspace-position"]', /\/ 2$/);
  });

  it('writes comments.csv beside the exported originals', async () => {
    const { page } = app;
    await page.click('[data-testid="export-client-picks"]');
    await waitForText(page, '[data-testid="export-client-picks-dialog"]', /Found 2\/2/);
    appendFileSync(picks, `${exportTo}\n`);
    await clickText(page, '[data-testid="export-client-picks-dialog"] button', 'Change');
    await waitForText(page, '[data-testid="export-destination"]', exportTo);
    await page.click('[data-testid="start-export"]');
    await page.waitForSelector('[data-testid="export-client-picks-dialog"]', { hidden: true, timeout: 30_000 });
    assert.deepEqual(readdirSync(exportTo).sort(), ['DSC_0001.NEF', 'DSC_0002.NEF', 'comments.csv']);
    assert.equal(
      readFileSync(join(exportTo, 'comments.csv'), 'utf8'),
      '\uFEFFfile name,person,pick,not sure,comment\r\n' +
        `DSC_0001.NEF,Anna,yes,no,"'=print this, 30×40 ""large"""\r\n` +
        'DSC_0002.NEF,王芳,yes,yes,\r\n',
    );
  });

  it('reopens a closed gallery and lets the clients download their picks', async () => {
    const { page } = app;
    const yesterday = Date.now() - 24 * 3600 * 1000;
    const closed = await invoke(app, 'proofing_gallery_options', { folderId, expiresAt: yesterday, clientDownload: false, language: 'en' });
    assert.equal(closed.ok, true, JSON.stringify(closed));
    await page.click('[data-testid="website"]');
    await waitForText(page, '[data-testid="gallery-closed"]', /^Closed since /);
    await page.click('[data-testid="gallery-reopen"]');
    await page.waitForSelector('[data-testid="gallery-closed"]', { hidden: true });
    await page.click('[data-testid="gallery-client-download"]');
    await page.waitForSelector('[data-testid="gallery-client-download"]:checked');
    await page.waitForSelector('[data-testid="gallery-options"]:not([disabled])');
    const project = await invoke(app, 'proofing_folder_project', { folderId, language: 'en' });
    assert.equal(project.ok, true, JSON.stringify(project));
    assert.equal(project.value.expiresAt, null);
    assert.equal(project.value.clientDownload, true);
    await page.keyboard.press('Escape');
  });
});
