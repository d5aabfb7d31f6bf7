// Online proofing end to end: the real app against a real loupewise-proofing
// on loopback. The sign-in from the preferences with the desktop keyring (a
// Secret Service on the test's own session bus) and without one.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { clickText, openPreferences, PREFERENCES, service, start, stop, tempFolder } from './harness.js';
import { NO_BUS, startKeyringSession, startProofingService, waitForServicePolicy } from './proofing-service.js';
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

/** Points the app at `baseUrl` from the preferences; the page loads again with the new policy. */
async function setBaseUrl(app, baseUrl) {
  await openProofingSection(app.page);
  await typeInto(app.page, '#proofing-base-url', baseUrl);
  await clickText(app.page, `${PREFERENCES} button`, 'Save');
  await waitForServicePolicy(app, baseUrl);
}

async function signInFromForm(page, password) {
  await clickText(page, `${PREFERENCES} button`, 'Sign in…');
  await page.type(`${PREFERENCES} input[type="email"]`, EMAIL);
  await page.type(`${PREFERENCES} input[type="password"]`, password);
  await clickText(page, `${PREFERENCES} form button[type="submit"]`, 'Sign in');
}

async function tokenOf(app) {
  return service(app, 'proofing.accessToken');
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

    it('points the page at the service: its policy names that origin and no other', async () => {
      await setBaseUrl(app, proofing.baseUrl);
      const csp = await app.page.$eval('meta[http-equiv="Content-Security-Policy"]', (meta) => meta.content);
      const directives = new Map(csp.split(';').map((part) => part.trim().split(/\s+/)).map(([name, ...v]) => [name, v]));
      assert.deepEqual(directives.get('connect-src'), ["'self'", 'ipc:', 'asset:', proofing.baseUrl]);
      assert.ok(directives.get('img-src').includes(proofing.baseUrl), csp);
      const reached = await app.page.evaluate(
        (base) => fetch(`${base}/api/desktop/projects`).then((response) => response.status, () => 'refused'),
        proofing.baseUrl,
      );
      assert.equal(reached, 401);
      const elsewhere = await app.page.evaluate(() =>
        fetch('http://127.0.0.1:9/').then(() => 'reached', () => 'refused'),
      );
      assert.equal(elsewhere, 'refused');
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
      const token = await tokenOf(app);
      assert.equal(token.ok, true);
      assert.ok(token.value.accessToken.length > 10);
      const stored = await app.page.evaluate(() => JSON.stringify({ ...localStorage }));
      assert.ok(!stored.includes(token.value.accessToken), 'the access token is in local storage');
      const settings = readFileSync(join(home.path, 'com.loupewise.app', 'proofing.json'), 'utf8');
      assert.deepEqual(JSON.parse(settings), { baseUrl: proofing.baseUrl, email: EMAIL });
      assert.ok(!app.stdout.includes(token.value.accessToken) && !app.stderr.includes(token.value.accessToken));
    });

    it('keeps the sign-in across a restart through the keyring', async () => {
      await stop(app);
      app = await launchApp();
      assert.deepEqual((await service(app, 'proofing.account')).value, {
        baseUrl: proofing.baseUrl,
        email: EMAIL,
        keyring: true,
      });
      const token = await tokenOf(app);
      assert.equal(token.ok, true, JSON.stringify(token));
      assert.ok(token.value?.accessToken, 'a token after the restart');
      const projects = await app.page.evaluate(
        (base, bearer) =>
          fetch(`${base}/api/desktop/projects`, { headers: { Authorization: `Bearer ${bearer}` } }).then((r) => r.status),
        proofing.baseUrl,
        token.value.accessToken,
      );
      assert.equal(projects, 200);
    });

    it('signs out from the preferences', async () => {
      await openProofingSection(app.page);
      await clickText(app.page, `${PREFERENCES} button`, 'Sign out');
      await waitForText(app.page, 'Not signed in');
      assert.deepEqual((await tokenOf(app)).value, null);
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
      assert.equal((await tokenOf(app)).ok, true);

      await stop(app);
      app = await launchApp();
      assert.deepEqual((await service(app, 'proofing.account')).value, {
        baseUrl: proofing.baseUrl,
        email: null,
        keyring: false,
      });
      assert.deepEqual((await tokenOf(app)).value, null);
    });
  });
});
