// Online proofing end to end: the real app against a real loupewise-proofing
// on loopback. The sign-in from the preferences with the desktop keyring (a
// Secret Service on the test's own session bus) and without one.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { clickText, invoke, openPreferences, PREFERENCES, service, start, stop, tempFolder } from './harness.js';
import { NO_BUS, startKeyringSession, startProofingService, waitForServiceAccount } from './proofing-service.js';
import { screenForTheseTests } from './screen.js';

const EMAIL = 'ana@example.com';
const PASSWORD = 'correct horse';

const xvfb = screenForTheseTests();

async function waitForText(page, text) {
  await page.waitForFunction((text) => document.body.innerText.includes(text), { timeout: 30_000 }, text);
}

/** Opens the preferences at the "Proofing service" section. */
async function openProofingSection(page) {
  await openPreferences(page, 'Proofing service');
  await page.waitForSelector('#proofing-base-url', { visible: true });
}

async function typeInto(page, selector, text) {
  await page.click(selector, { clickCount: 3 });
  await page.keyboard.press('Backspace');
  await page.type(selector, text);
}

/** Points the app at `baseUrl` from the preferences. */
async function setBaseUrl(app, baseUrl) {
  await openProofingSection(app.page);
  await typeInto(app.page, '#proofing-base-url', baseUrl);
  await clickText(app.page, `${PREFERENCES} button`, 'Save');
  await waitForServiceAccount(app, baseUrl);
}

async function signInFromForm(page, password) {
  await clickText(page, `${PREFERENCES} button`, 'Sign in…');
  await page.type(`${PREFERENCES} input[type="email"]`, EMAIL);
  await page.type(`${PREFERENCES} input[type="password"]`, password);
  await clickText(page, `${PREFERENCES} form button[type="submit"]`, 'Sign in');
}

/** The back end's answer to a proofing request it signs with the shell's token. */
async function signedRequest(app) {
  return invoke(app, 'proofing_folder_project', { folderId: 'no-such-folder' });
}

describe('signing in to the proofing service', () => {
  let proofing;
  before(async () => {
    proofing = await startProofingService({ email: EMAIL, password: PASSWORD });
  });
  after(async () => proofing?.stop());

  describe('with a desktop keyring', () => {
    const home = tempFolder();
    let keyring;
    let app;
    const launchApp = () =>
      start({ display: xvfb.display, dataHome: home.path, env: { DBUS_SESSION_BUS_ADDRESS: keyring.address } });

    before(async () => {
      keyring = await startKeyringSession();
      app = await launchApp();
    });
    after(async () => {
      if (app) await stop(app);
      await keyring?.stop();
      home.remove();
    });

    it('gives the page no network: a fetch to the service from page script is refused', async () => {
      await setBaseUrl(app, proofing.baseUrl);
      const csp = await app.page.$eval('meta[http-equiv="Content-Security-Policy"]', (meta) => meta.content);
      const directives = new Map(csp.split(';').map((part) => part.trim().split(/\s+/)).map(([name, ...v]) => [name, v]));
      assert.deepEqual(directives.get('connect-src'), ["'self'", 'ipc:', 'asset:', 'data:', 'blob:']);
      assert.deepEqual(directives.get('img-src'), ["'self'", 'data:', 'blob:', 'asset:']);
      for (const url of [`${proofing.baseUrl}/api/desktop/projects`, 'http://127.0.0.1:9/']) {
        const reached = await app.page.evaluate((to) => fetch(to).then(() => 'reached', () => 'refused'), url);
        assert.equal(reached, 'refused', url);
      }
    });

    it('shows a wrong password in the form and stores nothing', async () => {
      await openProofingSection(app.page);
      await signInFromForm(app.page, 'not the password');
      const alert = await app.page.waitForSelector(`${PREFERENCES} form [role="alert"]`, { timeout: 30_000 });
      assert.ok((await alert.evaluate((element) => element.textContent)).length > 0);
      assert.deepEqual((await service(app, 'proofing.account')).value, {
        baseUrl: proofing.baseUrl,
        email: null,
        keyring: true,
      });
      await clickText(app.page, `${PREFERENCES} form button`, 'Cancel');
    });

    it('signs in from the preferences, keeping no token in the page or the settings', async () => {
      await signInFromForm(app.page, PASSWORD);
      await waitForText(app.page, `Signed in as ${EMAIL}`);
      assert.deepEqual(await signedRequest(app), { ok: true, value: null });
      // The page has no way to the token: the shell hands it to the back end only.
      for (const name of ['proofing.accessToken', 'proofing.refreshAccessToken']) {
        const answer = await app.page.evaluate((path) => window.loupewise.callService(path).then(() => 'answered', (error) => error.message), name);
        assert.notEqual(answer, 'answered', name);
      }
      const settings = readFileSync(join(home.path, 'com.loupewise.app', 'proofing.json'), 'utf8');
      assert.deepEqual(JSON.parse(settings), { baseUrl: proofing.baseUrl, email: EMAIL });
    });

    it('keeps the sign-in across a restart through the keyring', async () => {
      await stop(app);
      app = await launchApp();
      assert.deepEqual((await service(app, 'proofing.account')).value, {
        baseUrl: proofing.baseUrl,
        email: EMAIL,
        keyring: true,
      });
      assert.deepEqual(await signedRequest(app), { ok: true, value: null });
    });

    it('signs out from the preferences', async () => {
      await openProofingSection(app.page);
      await clickText(app.page, `${PREFERENCES} button`, 'Sign out');
      await waitForText(app.page, 'Not signed in');
      assert.deepEqual(await signedRequest(app), { ok: false, value: 'Not signed in' });
    });
  });

  describe('without a keyring', () => {
    const home = tempFolder();
    let app;
    const launchApp = () => start({ display: xvfb.display, dataHome: home.path, env: { DBUS_SESSION_BUS_ADDRESS: NO_BUS } });

    before(async () => {
      app = await launchApp();
    });
    after(async () => {
      if (app) await stop(app);
      home.remove();
    });

    it('signs in for as long as the app runs, and says so', async () => {
      await setBaseUrl(app, proofing.baseUrl);
      await openProofingSection(app.page);
      await waitForText(app.page, 'a sign-in lasts until the app quits');
      await signInFromForm(app.page, PASSWORD);
      await waitForText(app.page, `Signed in as ${EMAIL}`);
      assert.equal((await signedRequest(app)).ok, true);

      await stop(app);
      app = await launchApp();
      assert.deepEqual((await service(app, 'proofing.account')).value, {
        baseUrl: proofing.baseUrl,
        email: null,
        keyring: false,
      });
      assert.deepEqual(await signedRequest(app), { ok: false, value: 'Not signed in' });
    });
  });
});
