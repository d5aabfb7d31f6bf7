// The front end in the real app: the auto-hiding top bar, the theme button,
// the language chosen from the saved preferences, the error screen with its
// crash record, and the resources compiled into the executable.
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { invoke, sleep, start, stop, tempFolder } from './harness.js';
import { screenForTheseTests } from './screen.js';

const BAR = '[data-testid="top-menu-bar"]';

const xvfb = screenForTheseTests();

const SHOWN = { visible: 'true', place: 'at the top' };
const HIDDEN = { visible: 'false', place: 'above the window' };

/**
 * Whether the top bar says it is shown, and where it is once its slide has
 * ended, `wait` ms from now (the hide delay is 300 ms, the slide 300 ms).
 */
async function barState(page, wait = 400) {
  await sleep(wait);
  await page.waitForFunction((selector) => document.querySelector(selector).getAnimations().length === 0, {}, BAR);
  return page.$eval(BAR, (bar) => {
    const box = bar.getBoundingClientRect();
    const place = box.bottom <= 1 ? 'above the window' : Math.abs(box.top) < 1 ? 'at the top' : `at ${box.top}`;
    return { visible: bar.dataset.visible, place };
  });
}

/** The front end's state after a (re)load: waits for the layout and the language chosen at start-up. */
async function waitForLayout(page, language) {
  await page.waitForSelector('[data-testid="main-layout"]', { timeout: 30_000 });
  await page.waitForFunction((code) => document.documentElement.lang === code, { timeout: 30_000 }, language);
}

function preferences(fields) {
  return { theme: 'system', language: null, auto_advance_after_rating: true, restore_workspace_on_startup: true, ...fields };
}

describe('the front end', () => {
  const home = tempFolder();
  const recoveryDir = join(home.path, 'com.loupewise.app', 'recovery');
  let app;

  before(async () => {
    app = await start({ display: xvfb.display, dataHome: home.path });
    await waitForLayout(app.page, 'en');
  });
  after(async () => {
    if (app) await stop(app);
    home.remove();
  });

  it('loads its logo and its own font from the executable', async () => {
    const loaded = await app.page.evaluate(async () => {
      await document.fonts.load('800 12px "Plus Jakarta Sans"');
      const logo = document.querySelector(`[data-testid="top-menu-bar"] img`);
      if (!logo.complete) await new Promise((done) => logo.addEventListener('load', done, { once: true }));
      return {
        logo: logo.naturalWidth,
        font: document.fonts.check('800 12px "Plus Jakarta Sans"'),
        faces: [...document.fonts].filter((face) => face.family.includes('Plus Jakarta Sans') && face.status === 'loaded').length,
        dir: document.documentElement.dir,
      };
    });
    assert.ok(loaded.logo > 0, 'the logo is drawn');
    assert.equal(loaded.font, true);
    assert.ok(loaded.faces > 0, 'a Plus Jakarta Sans face loaded');
    assert.equal(loaded.dir, 'ltr');
  });

  it('shows the top bar when the pointer reaches the top edge, and hides it 300 ms after it leaves', async () => {
    const { page } = app;
    await page.mouse.move(590, 400);
    assert.deepEqual(await barState(page), HIDDEN);
    await page.mouse.move(590, 5);
    assert.deepEqual(await barState(page), SHOWN);
    // Leaving for less than 300 ms and coming back keeps it.
    await page.mouse.move(590, 400);
    await sleep(100);
    await page.mouse.move(590, 30);
    assert.deepEqual(await barState(page), SHOWN);
    await page.mouse.move(590, 400);
    assert.deepEqual(await barState(page, 700), HIDDEN);
  });

  it('cycles the theme with the top-bar button and keeps it in local storage', async () => {
    const { page } = app;
    await page.mouse.move(590, 5);
    await page.waitForSelector(`${BAR}[data-visible="true"]`);
    const seen = [];
    for (let i = 0; i < 3; i++) {
      await page.click('[data-testid="theme-button"]');
      seen.push(
        await page.evaluate(() => ({
          stored: localStorage.getItem('ui-theme'),
          classes: ['light', 'dark'].filter((look) => document.documentElement.classList.contains(look)),
        })),
      );
    }
    const systemLook = await page.evaluate(() => (matchMedia('(prefers-color-scheme: dark)').matches ? 'dark' : 'light'));
    assert.deepEqual(seen, [
      { stored: 'dark', classes: ['dark'] },
      { stored: 'light', classes: ['light'] },
      { stored: 'system', classes: [systemLook] },
    ]);
    const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    assert.equal(background, systemLook === 'dark' ? 'rgb(6, 6, 6)' : 'rgb(255, 255, 255)');
    await page.mouse.move(590, 400);
  });

  it('starts in the saved language: Chinese after saving it and reloading, English again after', async () => {
    const { page } = app;
    const saved = await invoke(app, 'save_preferences', { preferences: preferences({ language: 'zh', theme: 'dark' }) });
    assert.equal(saved.ok, true, JSON.stringify(saved));
    await page.reload();
    await waitForLayout(page, 'zh');
    const texts = () =>
      page.evaluate(() => ({
        pills: [...document.querySelectorAll('[data-testid="workflow-switcher"] button')].map((b) => b.getAttribute('aria-label')),
        look: document.documentElement.className,
      }));
    assert.deepEqual(await texts(), { pills: ['快速选片', '文件双向配对', '帮助'], look: 'dark' });
    await page.evaluate(() => document.querySelector('[data-testid="workflow-switcher"] button:last-child').click());
    await page.waitForSelector('[data-testid="help-view"]');
    assert.equal(await page.$eval('[data-testid="help-view"] h1', (h) => h.textContent), '联系我们');

    assert.equal((await invoke(app, 'save_preferences', { preferences: preferences() })).ok, true);
    await page.reload();
    await waitForLayout(page, 'en');
    assert.deepEqual((await texts()).pills, ['Quick Select', 'Pairing', 'Help']);
  });

  it('shows the error screen after a rendering error and leaves a crash record on disk', async () => {
    const { page } = app;
    const before = Date.now();
    await page.evaluate(() => window.loupewiseDebug.crash('end-to-end rendering failure'));
    await page.waitForSelector('[data-testid="error-screen"]', { timeout: 10_000 });
    const screenText = await page.$eval('[data-testid="error-screen"]', (element) => element.textContent);
    for (const text of ['Something went wrong', 'Your data has been saved automatically.', 'Reload Application', 'Try Again'])
      assert.ok(screenText.includes(text), `the screen lacks "${text}": ${screenText}`);

    let records = [];
    for (let i = 0; i < 50 && records.length === 0; i++) {
      if (existsSync(recoveryDir)) records = readdirSync(recoveryDir).filter((name) => /^crash-\d+\.json$/.test(name));
      if (records.length === 0) await sleep(100);
    }
    assert.equal(records.length, 1, `one crash record in ${recoveryDir}`);
    const record = JSON.parse(readFileSync(join(recoveryDir, records[0]), 'utf8'));
    assert.equal(records[0], `crash-${record.timestamp}.json`);
    assert.ok(record.timestamp >= before && record.timestamp <= Date.now());
    assert.equal(record.url, 'app://localhost/');
    assert.match(record.userAgent, /Chrome\/102/);
    assert.deepEqual(record.state, { url: record.url, userAgent: record.userAgent, timestamp: new Date(record.timestamp).toISOString() });
    assert.equal(record.crashInfo.error, 'end-to-end rendering failure');
    assert.match(record.crashInfo.stack, /end-to-end rendering failure/);
    assert.match(record.crashInfo.componentStack, /\n\s+at \S+/, 'the record says where the failing view sat');

    await page.evaluate(() =>
      [...document.querySelectorAll('[data-testid="error-screen"] button')].find((b) => b.textContent === 'Try Again').click(),
    );
    await page.waitForSelector('[data-testid="main-layout"]');
  });
});
