// The client picking page in a real browser against the real service: a
// project made through the desktop API, then what a client does on a desktop
// and on a phone, and what the app reads back afterwards.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { openPage, snap, textOf, waitForText } from './browser.js';
import { serviceAndBrowser } from './setup.js';

const PHOTOS = [
  { name: 'DSC_0001.jpg', width: 1600, height: 1000, from: '#1d4ed8', to: '#f59e0b' },
  { name: 'DSC_0002.jpg', width: 1000, height: 1500, from: '#065f46', to: '#a7f3d0' },
  { name: 'DSC_0003.jpg', width: 1600, height: 1066, from: '#7c2d12', to: '#fde68a' },
  { name: 'DSC_0004.jpg', width: 1200, height: 1200, from: '#581c87', to: '#f0abfc' },
  { name: 'IMG 5 small.jpg', width: 400, height: 300, from: '#0f172a', to: '#94a3b8' },
];

const held = serviceAndBrowser();

const link = (project, language = 'en') => `${held.service.origin}/${language}/select/${project.slug}`;

async function unlock(page, code, name = 'Mia') {
  await page.waitForSelector('#access-code');
  await page.$eval('#visitor-name', (input) => (input.value = ''));
  await page.type('#visitor-name', name);
  await page.$eval('#access-code', (input) => (input.value = ''));
  await page.type('#access-code', code);
  await page.keyboard.press('Enter');
}

async function unlocked(page, project, language = 'en') {
  await page.goto(link(project, language));
  await unlock(page, project.code);
  await page.waitForSelector('.grid');
}

const pickButton = (index) => `.grid li:nth-child(${index}) .pick`;
const pickedIds = async (project) => (await held.service.selection(project.id)).photos.map((p) => p.id).sort();
const waitSaved = (page) => waitForText(page, '.save-state', 'Saved');

describe('on a desktop browser', () => {
  test('a wrong code is refused, the right one opens the grid with every photo', async () => {
    const project = await held.service.makeProject('Garden wedding', 3, PHOTOS);
    const page = await openPage(held.browser);
    await page.goto(link(project));
    await page.waitForSelector('#access-code');
    assert.equal(await textOf(page, 'h1'), 'Garden wedding');
    const input = await page.$eval('#access-code', (el) => ({
      autocomplete: el.getAttribute('autocomplete'),
      label: el.labels[0]?.textContent,
      inForm: !!el.form,
    }));
    assert.deepEqual(input, { autocomplete: 'one-time-code', label: 'Access code', inForm: true });
    await snap(page, 'desktop-01-unlock');

    await unlock(page, 'ZZZZZ2');
    await waitForText(page, '#access-code-message', 'Wrong access code. Check it and try again.');
    await snap(page, 'desktop-02-wrong-code');

    // Lower case and spaces as a client may type it.
    await unlock(page, ` ${project.code.slice(0, 3).toLowerCase()} ${project.code.slice(3)} `);
    await page.waitForSelector('.grid');
    await page.waitForFunction(() => [...document.images].every((img) => img.complete && img.naturalWidth > 0));
    const cells = await page.$$eval('.grid li', (items) =>
      items.map((li) => ({
        alt: li.querySelector('img').alt,
        src: new URL(li.querySelector('img').src).pathname,
        name: li.querySelector('.file-name').textContent,
        lazy: li.querySelector('img').loading,
      })),
    );
    assert.deepEqual(
      cells.map((c) => c.name),
      PHOTOS.map((p) => p.name),
    );
    assert.deepEqual(
      cells.map((c) => c.alt),
      PHOTOS.map((p) => p.name),
    );
    assert.ok(cells.every((c) => c.lazy === 'lazy'));
    // Large photos show their grid-sized copy; the small one shows itself.
    assert.deepEqual(
      cells.map((c) => c.src),
      project.photos.map((p) => p.thumbnailUrl),
    );
    assert.notEqual(cells[0].src, project.photos[0].previewUrl);
    assert.equal(cells[4].src, project.photos[4].previewUrl);
    assert.equal(await textOf(page, '.bar-count'), '0 of 3 picked');
    await snap(page, 'desktop-03-gallery');

    // Nothing but the service itself was asked for anything, the page's own
    // font is in use and the page's policy blocked nothing.
    const foreign = page.requests.filter((url) => !url.startsWith(held.service.origin));
    assert.deepEqual(foreign, []);
    const fonts = await page.evaluate(async () => {
      await document.fonts.ready;
      return [...document.fonts].filter((f) => f.status === 'loaded').map((f) => `${f.family} ${f.weight}`);
    });
    assert.deepEqual(fonts.sort(), ['Plus Jakarta Sans 400', 'Plus Jakarta Sans 700']);
    assert.deepEqual(page.messages.filter((m) => /Content.Security.Policy/i.test(m)), []);
  });

  test('picks by click and keyboard stop at the limit, survive a reload and are sent', async () => {
    const project = await held.service.makeProject('Portraits', 3, PHOTOS);
    const page = await openPage(held.browser);
    await unlocked(page, project);

    await page.click(pickButton(1));
    await waitForText(page, '.bar-count', '1 of 3 picked');
    assert.equal(await page.$eval(pickButton(1), (b) => b.getAttribute('aria-pressed')), 'true');

    // Keyboard only: open the second photo, pick it with P, step on, pick with Space.
    await page.focus('.grid li:nth-child(2) .open');
    await page.keyboard.press('Enter');
    await page.waitForSelector('dialog.viewer[open]');
    assert.equal(await textOf(page, '.viewer-position'), '2 of 5');
    assert.equal(
      await page.$eval('.viewer-stage img', (img) => new URL(img.src).pathname),
      project.photos[1].previewUrl,
    );
    await page.keyboard.press('p');
    await waitForText(page, '.viewer .pick span', 'Picked');
    await page.keyboard.press('ArrowRight');
    await waitForText(page, '.viewer-position', '3 of 5');
    await page.keyboard.press('Space');
    await waitForText(page, '.viewer .pick span', 'Picked');
    await snap(page, 'desktop-04-viewer-picked');

    // The limit: the next pick is refused and nothing changes.
    await page.keyboard.press('ArrowRight');
    await waitForText(page, '.viewer-position', '4 of 5');
    await page.keyboard.press('p');
    await waitForText(page, '.viewer-notice', 'You can pick at most 3 photos. Unpick one to choose another.');
    assert.equal(await textOf(page, '.viewer .pick span'), 'Pick');
    await snap(page, 'desktop-05-limit-in-viewer');
    await page.keyboard.press('Escape');
    await page.waitForSelector('dialog.viewer', { hidden: true });
    // Focus goes back to the photo that was open.
    assert.equal(await page.evaluate(() => document.activeElement.closest('li')?.dataset.photoId), project.photos[3].id);
    await page.click(pickButton(5));
    await waitForText(page, '.limit-message', 'You can pick at most 3 photos. Unpick one to choose another.');
    assert.equal(await textOf(page, '.bar-count'), '3 of 3 picked');
    await waitSaved(page);
    await snap(page, 'desktop-06-limit');
    const expected = project.photos.slice(0, 3).map((p) => p.id).sort();
    assert.deepEqual(await pickedIds(project), expected);

    // A reload asks for no code and shows the same picks.
    await page.reload();
    await page.waitForSelector('.grid');
    assert.equal(await textOf(page, '.bar-count'), '3 of 3 picked');
    await page.click('.bar .toggle');
    await page.waitForFunction(() => document.querySelectorAll('.grid li').length === 3);
    await snap(page, 'desktop-07-picked-only');
    await page.click('.bar .toggle');

    // Unpick one, then send: the confirmation shows the count.
    await page.click(pickButton(3));
    await waitForText(page, '.bar-count', '2 of 3 picked');
    await page.click('.bar .primary');
    await page.waitForSelector('dialog.confirm[open]');
    await waitSaved(page);
    assert.match(await textOf(page, '#send-body'), /^You picked 2 photos\./);
    await snap(page, 'desktop-08-confirm');
    await page.click('dialog.confirm .primary');
    await waitForText(page, 'h1', 'Your selection was sent to your photographer');
    assert.equal(await page.$$eval('.grid li', (items) => items.length), 2);
    assert.equal(await page.$('.pick'), null);
    await snap(page, 'desktop-09-sent');

    const selection = await held.service.selection(project.id);
    assert.equal(selection.submitted, true);
    assert.deepEqual(selection.photos.map((p) => p.id).sort(), project.photos.slice(0, 2).map((p) => p.id).sort());

    // Coming back later shows the read-only view.
    await page.reload();
    await waitForText(page, 'h1', 'Your selection was sent to your photographer');
  });

  // A project of two photos, unlocked on a page that then loses the network
  // and picks the second photo.
  async function pickedOffline(name) {
    const project = await held.service.makeProject(name, 2, PHOTOS.slice(0, 2));
    const page = await openPage(held.browser);
    await unlocked(page, project);
    await page.setOfflineMode(true);
    await page.click(pickButton(2));
    await waitForText(page, '.save-state', 'Not saved yet');
    await waitForText(page, '.bar-count', '1 of 2 picked');
    assert.deepEqual(await pickedIds(project), []);
    return { project, page };
  }

  test('a pick made offline waits as not saved yet and is saved when the network returns', async () => {
    const { project, page } = await pickedOffline('Offline');
    await snap(page, 'desktop-10-not-saved-yet');
    await page.setOfflineMode(false);
    await waitSaved(page);
    assert.deepEqual(await pickedIds(project), [project.photos[1].id]);
  });

  test('a pick not saved when the tab is closed is sent on the next visit', async () => {
    const { project, page } = await pickedOffline('Closed tab');
    const context = page.browserContext();
    await page.close();

    const later = await context.newPage();
    await later.goto(link(project));
    await later.waitForSelector('.grid');
    await waitSaved(later);
    assert.equal(await textOf(later, '.bar-count'), '1 of 2 picked');
    assert.deepEqual(await pickedIds(project), [project.photos[1].id]);
    assert.equal(await later.evaluate(() => localStorage.length), 0);
  });

  test('a regenerated code locks the page; the pick made meanwhile is kept after the new code', async () => {
    const project = await held.service.makeProject('Renewed', 2, PHOTOS.slice(0, 2));
    const page = await openPage(held.browser);
    await unlocked(page, project);
    const { code } = await held.service.desktop('POST', `/api/desktop/projects/${project.id}/access-code`);
    await page.click(pickButton(1));
    await waitForText(
      page,
      '#access-code-message',
      'The access code has changed. Enter the new code from your photographer.',
    );
    await snap(page, 'desktop-11-code-changed');
    await unlock(page, project.code === code ? 'ZZZZZ2' : project.code);
    await waitForText(page, '#access-code-message', 'Wrong access code. Check it and try again.');
    await unlock(page, code);
    await page.waitForSelector('.grid');
    await waitSaved(page);
    assert.equal(await textOf(page, '.bar-count'), '1 of 2 picked');
    assert.deepEqual(await pickedIds(project), [project.photos[0].id]);
  });

  test('too many wrong codes tell when to try again', async () => {
    const project = await held.service.makeProject('Guarded', 1, PHOTOS.slice(0, 1));
    const page = await openPage(held.browser);
    await page.goto(link(project));
    const attempt = async (code) => {
      const answered = page.waitForResponse((r) => r.url().endsWith('/unlock'));
      await unlock(page, code);
      const status = (await answered).status();
      await page.waitForSelector('.unlock-card .primary:not([disabled])');
      return status;
    };
    for (let i = 0; i < 10; i++) assert.equal(await attempt(`WRONG${i}`), 401);
    await waitForText(page, '#access-code-message', 'Wrong access code. Check it and try again.');
    assert.equal(await attempt(project.code), 429);
    await waitForText(page, '#access-code-message', 'Too many attempts. You can try again in 15 minutes.');
    await snap(page, 'desktop-12-attempt-limit');
  });

  test('an unknown gallery and a tampered cookie', async () => {
    const page = await openPage(held.browser);
    for (const [language, title] of [
      ['en', 'This gallery does not exist'],
      ['zh', '此相册不存在'],
    ]) {
      const answer = await page.goto(`${held.service.origin}/${language}/select/AAAAAAAAAAAAAAAA`);
      assert.equal(answer.status(), 404);
      await waitForText(page, 'h1', title);
    }
    await snap(page, 'desktop-13-unknown');

    const project = await held.service.makeProject('Cookie', 1, PHOTOS.slice(0, 1));
    await page.setCookie({
      name: 'loupewise_client',
      value: 'tampered',
      url: `${held.service.origin}/api/client/projects/${project.slug}`,
    });
    await page.goto(link(project));
    await page.waitForSelector('#access-code');
    assert.equal(await textOf(page, 'h1'), 'Cookie');
  });
});

describe('with the keyboard alone', () => {
  // Where focus is and whether it can be seen: a ring drawn around it and no
  // part of it under the bar that stays at the bottom.
  const focusState = (page) =>
    page.evaluate(() => {
      const element = document.activeElement;
      const style = getComputedStyle(element);
      const box = element.getBoundingClientRect();
      const bar = document.querySelector('.bar')?.getBoundingClientRect();
      return {
        photo: element.closest('li')?.dataset.photoId ?? null,
        role: element.classList.contains('pick') ? 'pick' : element.classList.contains('open') ? 'open' : element.className,
        ring: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2,
        seen: box.top >= 0 && box.bottom <= (bar ? bar.top : innerHeight),
      };
    });
  const tabUntil = async (page, wanted, limit = 60) => {
    for (let i = 0; i < limit; i++) {
      await page.keyboard.press('Tab');
      if (await page.evaluate((s) => document.activeElement.matches(s), wanted)) return;
    }
    throw new Error(`Tab never reached ${wanted}`);
  };

  test('a client unlocks, moves through every photo, picks and sends without a pointer', async () => {
    const many = Array.from({ length: 18 }, (_, i) => ({
      name: `K_${String(i + 1).padStart(2, '0')}.jpg`,
      width: 400,
      height: 300,
      from: '#1e293b',
      to: ['#f59e0b', '#10b981', '#6366f1'][i % 3],
    }));
    const project = await held.service.makeProject('Keyboard', 2, many);
    const page = await openPage(held.browser);
    await page.goto(link(project));
    await page.waitForSelector('#access-code');
    // The browser runs autofocus at its next rendering step, not as the field appears.
    await page.waitForFunction(() => document.activeElement?.id === 'visitor-name', { timeout: 5000 });
    await page.keyboard.type('Kim');
    await page.keyboard.press('Tab');
    await page.keyboard.type(project.code);
    await page.keyboard.press('Enter');
    await page.waitForSelector('.grid');

    // Every photo and its pick button in turn, each with a visible ring and
    // scrolled clear of the bar.
    const order = [];
    for (let i = 0; i < many.length * 2; i++) {
      await page.keyboard.press('Tab');
      const state = await focusState(page);
      assert.ok(state.ring, `no focus ring at step ${i}: ${JSON.stringify(state)}`);
      assert.ok(state.seen, `focus hidden at step ${i}: ${JSON.stringify(state)}`);
      order.push(`${state.role} ${state.photo}`);
    }
    assert.deepEqual(
      order,
      project.photos.flatMap((p) => [`open ${p.id}`, `pick ${p.id}`]),
    );
    await snap(page, 'keyboard-01-focus');

    // Back from the last pick button to the third photo: P on it picks,
    // Enter opens it large.
    await page.keyboard.down('Shift');
    for (let i = 0; i < order.length - 5; i++) await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    assert.deepEqual(await focusState(page).then((s) => [s.role, s.photo]), ['open', project.photos[2].id]);
    await page.keyboard.press('p');
    await waitForText(page, '.bar-count', '1 of 2 picked');
    await page.keyboard.press('Enter');
    await page.waitForSelector('dialog.viewer[open]');
    assert.equal(await textOf(page, '.viewer-position'), '3 of 18');
    assert.equal(await textOf(page, '.viewer .pick span'), 'Picked');

    // Space on the focused pick button changes the pick once, not twice.
    await page.keyboard.press('ArrowRight');
    await waitForText(page, '.viewer-position', '4 of 18');
    await tabUntil(page, '.viewer .pick');
    assert.ok((await focusState(page)).ring);
    await page.keyboard.press('Space');
    await waitForText(page, '.bar-count', '2 of 2 picked');
    await sleep(300);
    assert.equal(await textOf(page, '.viewer .pick span'), 'Picked');
    await snap(page, 'keyboard-02-viewer');
    await page.keyboard.press('Escape');
    await page.waitForSelector('dialog.viewer', { hidden: true });
    assert.equal((await focusState(page)).photo, project.photos[3].id);

    // To the send button, confirm, and the selection is sent.
    await tabUntil(page, '.bar .primary');
    assert.ok((await focusState(page)).ring);
    await page.keyboard.press('Enter');
    await page.waitForSelector('dialog.confirm[open]');
    await waitSaved(page);
    await tabUntil(page, 'dialog.confirm .primary', 3);
    await snap(page, 'keyboard-03-confirm');
    await page.keyboard.press('Enter');
    await waitForText(page, 'h1', 'Your selection was sent to your photographer');
    const selection = await held.service.selection(project.id);
    assert.equal(selection.submitted, true);
    assert.deepEqual(selection.photos.map((p) => p.id).sort(), [project.photos[2].id, project.photos[3].id].sort());
  });
});

describe('on a phone', () => {
  test('unlock, swipe, pick and send with touch on a 390×844 screen', async () => {
    const project = await held.service.makeProject('Beach shoot', 2, PHOTOS);
    const page = await openPage(held.browser, { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
    await page.goto(link(project));
    await page.waitForSelector('#access-code');
    await snap(page, 'phone-01-unlock');
    await page.tap('#visitor-name');
    await page.type('#visitor-name', 'Lin');
    await page.tap('#access-code');
    await page.type('#access-code', project.code);
    await page.tap('.unlock-card .primary');
    await page.waitForSelector('.grid');
    await page.waitForFunction(() => document.querySelector('.grid li img').complete);
    // Two photos a row, and the bar in view.
    const layout = await page.evaluate(() => {
      const cells = [...document.querySelectorAll('.grid li')].map((li) => li.getBoundingClientRect());
      const bar = document.querySelector('.bar').getBoundingClientRect();
      return { sameRow: cells[0].top === cells[1].top, nextRow: cells[2].top > cells[0].top, barBottom: bar.bottom };
    });
    assert.deepEqual(layout, { sameRow: true, nextRow: true, barBottom: 844 });
    await snap(page, 'phone-02-gallery');

    await page.tap('.grid li:nth-child(1) .open');
    await page.waitForSelector('dialog.viewer[open]');
    await page.waitForFunction(() => document.querySelector('.viewer-stage img').complete);
    // A finger's swipe: ten moves over about 160 ms, a rest, then lift (a
    // swipe in one jump flings, and the browser takes the next tap as its stop).
    const swipe = async (fromX, toX) => {
      await page.touchscreen.touchStart(fromX, 400);
      for (let i = 1; i <= 10; i++) {
        await page.touchscreen.touchMove(fromX + ((toX - fromX) * i) / 10, 400 + i);
        await sleep(16);
      }
      await sleep(100);
      await page.touchscreen.touchEnd();
    };
    await swipe(320, 60);
    await waitForText(page, '.viewer-position', '2 of 5');
    await page.tap('.viewer .pick');
    await waitForText(page, '.viewer .pick span', 'Picked');
    await swipe(320, 60);
    await waitForText(page, '.viewer-position', '3 of 5');
    await swipe(60, 320);
    await waitForText(page, '.viewer-position', '2 of 5');
    await snap(page, 'phone-03-viewer');
    await page.tap('.viewer .close');
    await page.waitForSelector('dialog.viewer', { hidden: true });
    await page.tap(pickButton(4));
    await waitForText(page, '.bar-count', '2 of 2 picked');
    await page.tap(pickButton(5));
    await waitForText(page, '.limit-message', 'You can pick at most 2 photos. Unpick one to choose another.');
    await snap(page, 'phone-04-limit');

    await page.tap('.bar .primary');
    await page.waitForSelector('dialog.confirm[open]');
    await waitSaved(page);
    await snap(page, 'phone-05-confirm');
    await page.tap('dialog.confirm .primary');
    await waitForText(page, 'h1', 'Your selection was sent to your photographer');
    await snap(page, 'phone-06-sent');
    const selection = await held.service.selection(project.id);
    assert.equal(selection.submitted, true);
    assert.deepEqual(selection.photos.map((p) => p.id).sort(), [project.photos[1].id, project.photos[3].id].sort());
  });
});

describe('in Chinese', () => {
  test('the /zh/ address shows every text in Chinese', async () => {
    const project = await held.service.makeProject('海边婚礼', 2, PHOTOS.slice(0, 3));
    const page = await openPage(held.browser);
    await page.goto(link(project, 'zh'));
    await page.waitForSelector('#access-code');
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'zh-Hans');
    assert.equal(await textOf(page, 'label[for="access-code"]'), '提取码');
    assert.equal(await textOf(page, '.unlock-card .primary'), '打开相册');
    await unlock(page, 'ZZZZZ2');
    await waitForText(page, '#access-code-message', '提取码错误，请检查后重试。');
    await snap(page, 'zh-01-wrong-code');
    await unlock(page, project.code);
    await page.waitForSelector('.grid');
    await page.click(pickButton(1));
    await waitForText(page, '.bar-count', '已选 1 / 2 张');
    await waitForText(page, '.save-state', '已保存');
    assert.equal(await textOf(page, '.bar .toggle'), '只看已选');
    assert.equal(await textOf(page, '.bar .primary'), '提交我的选择');
    assert.equal(await page.$eval(pickButton(1), (b) => b.getAttribute('aria-label')), '取消选择 DSC_0001.jpg');
    await snap(page, 'zh-02-gallery');
    await page.click('.bar .primary');
    await page.waitForSelector('dialog.confirm[open]');
    await page.click('dialog.confirm .primary');
    await waitForText(page, 'h1', '您的选择已发送给摄影师');
    await snap(page, 'zh-03-sent');
  });
});
