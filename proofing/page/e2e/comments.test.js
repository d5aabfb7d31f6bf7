// Comments and names in a real browser against the real service: a name at
// unlock, each person's own picks, comments and "not sure" marks; comments
// typed in the large view, kept as text, checked for length, shown in the
// grid, read back by the app and read-only once sent; desktop and phone.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { openPage, snap, textOf, waitForText } from './browser.js';
import { serviceAndBrowser } from './setup.js';

const PHOTOS = [
  { name: 'DSC_0101.jpg', width: 1600, height: 1000, from: '#1d4ed8', to: '#f59e0b' },
  { name: 'DSC_0102.jpg', width: 1000, height: 1500, from: '#065f46', to: '#a7f3d0' },
];
const PHONE = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };

const held = serviceAndBrowser();

async function openViewer(page, project, language = 'en', name = 'Mia') {
  await page.goto(`${held.service.origin}/${language}/select/${project.slug}`);
  await page.waitForSelector('#access-code');
  await page.type('#visitor-name', name);
  await page.type('#access-code', project.code);
  await page.keyboard.press('Enter');
  await page.waitForSelector('.grid');
  await page.click('.grid li:nth-child(1) .open');
  await page.waitForSelector('dialog.viewer[open] .comment textarea');
}

async function typeComment(page, text) {
  await page.$eval('.comment textarea', (area) => {
    area.focus();
    area.select();
  });
  await page.keyboard.press('Backspace');
  await page.keyboard.type(text);
}

const comments = async (project) => (await held.service.selection(project.id)).comments;

describe('comments', () => {
  test('typed in the large view, kept as text, limited in length and read back by the app', async () => {
    const project = await held.service.makeProject('Studio portraits', 2, PHOTOS);
    const page = await openPage(held.browser);
    await openViewer(page, project);
    // Letters typed in the comment pick nothing and move nowhere.
    const html = '<img src=x onerror=alert(1)> p <b>warmer</b>';
    await typeComment(page, html);
    assert.equal(await textOf(page, '.viewer .pick span'), 'Pick');
    assert.equal(await textOf(page, '.viewer-position'), '1 of 2');
    await page.click('.comment button[type=submit]');
    await waitForText(page, '.comment-state', 'Comment saved');
    await snap(page, 'desktop-20-comment-saved');
    assert.deepEqual(
      (await comments(project)).map((c) => [c.photoId, c.text]),
      [[project.photos[0].id, html]],
    );

    // Too long: said at once and not sent.
    await typeComment(page, 'x'.repeat(1001));
    await waitForText(page, '.comment-state', 'A comment holds at most 1000 characters.');
    assert.equal(await page.$eval('.comment button[type=submit]', (b) => b.disabled), true);
    assert.equal(await textOf(page, '.comment-count'), '1001 / 1000 characters');
    await snap(page, 'desktop-21-comment-too-long');

    // Leaving the field saves a change; the grid shows it as text, not markup.
    await typeComment(page, 'Brighter, please');
    await page.keyboard.press('Tab');
    await waitForText(page, '.comment-state', 'Comment saved');
    await page.keyboard.press('Escape');
    await page.waitForSelector('dialog.viewer', { hidden: true });
    assert.equal(await textOf(page, '.grid li:nth-child(1) .cell-comment'), 'Brighter, please');
    assert.equal(await page.$('.grid li:nth-child(2) .cell-comment'), null);
    assert.equal(await page.$('img[src="x"]'), null);

    // A reload shows it again; once sent it can no longer change.
    await page.reload();
    await waitForText(page, '.grid li:nth-child(1) .cell-comment', 'Brighter, please');
    await page.click('.grid li:nth-child(1) .pick');
    await waitForText(page, '.save-state', 'Saved');
    await page.click('.bar .primary');
    await page.waitForSelector('dialog.confirm[open]');
    await page.click('dialog.confirm .primary');
    await waitForText(page, 'h1', 'Your selection was sent to your photographer');
    assert.equal(await textOf(page, '.grid li .cell-comment'), 'Brighter, please');
    assert.equal(await page.$('.comment textarea'), null);
    const [stored] = await comments(project);
    assert.equal(stored.text, 'Brighter, please');
  });

  test('on a phone, in Chinese, the comment field fits the screen and saves', async () => {
    const project = await held.service.makeProject('海边婚礼', 2, PHOTOS);
    const page = await openPage(held.browser, PHONE);
    await openViewer(page, project, 'zh');
    assert.equal(await textOf(page, '.comment label'), '您的留言');
    const box = await page.$eval('.comment textarea', (area) => {
      const r = area.getBoundingClientRect();
      return { left: r.left >= 0, right: r.right <= 390, bottom: r.bottom <= 844 };
    });
    assert.deepEqual(box, { left: true, right: true, bottom: true });
    await page.tap('.comment textarea');
    await page.keyboard.type('这张请调亮一点');
    await page.tap('.comment button[type=submit]');
    await waitForText(page, '.comment-state', '留言已保存');
    await snap(page, 'phone-20-comment');
    assert.deepEqual(
      (await comments(project)).map((c) => c.text),
      ['这张请调亮一点'],
    );
  });

  test('each visitor gives a name and picks and comments on their own list', async () => {
    const project = await held.service.makeProject('Family day', 1, PHOTOS);
    const ana = await openPage(held.browser);
    await ana.goto(`${held.service.origin}/en/select/${project.slug}`);
    await ana.waitForSelector('#access-code');
    await ana.type('#access-code', project.code);
    await ana.keyboard.press('Enter');
    await waitForText(
      ana,
      '#access-code-message',
      'Enter your name: everyone who picks on this gallery has their own list.',
    );
    await snap(ana, 'desktop-22-name-missing');
    await ana.type('#visitor-name', 'Ana\u202eoB');
    await ana.keyboard.press('Enter');
    await waitForText(ana, '#access-code-message', 'Use a shorter name without invisible or control characters.');
    await ana.$eval('#visitor-name', (input) => (input.value = ''));
    await ana.type('#visitor-name', 'Ana');
    await ana.keyboard.press('Enter');
    await ana.waitForSelector('.grid');
    assert.equal(await textOf(ana, '.top .person'), 'Picking as Ana');
    await ana.click('.grid li:nth-child(1) .pick');
    await waitForText(ana, '.save-state', 'Saved');
    // "Not sure" beside the pick, in the large view; the grid shows the mark.
    await ana.click('.grid li:nth-child(1) .open');
    await ana.waitForSelector('dialog.viewer[open] button.unsure');
    assert.equal(await ana.$eval('button.unsure', (b) => b.getAttribute('aria-pressed')), 'false');
    await ana.click('button.unsure');
    await ana.waitForSelector('button.unsure[aria-pressed="true"]');
    await snap(ana, 'desktop-23-not-sure');
    await ana.keyboard.press('Escape');
    await waitForText(ana, '.grid li:nth-child(1) .unsure-mark', 'Not sure');

    // Bo, on a phone, starts with an empty list and the same limit of one.
    const bo = await openPage(held.browser, PHONE);
    await openViewer(bo, project, 'en', 'Bo');
    await bo.keyboard.press('Escape');
    await bo.waitForSelector('dialog.viewer', { hidden: true });
    assert.equal(await textOf(bo, '.bar-count'), '0 of 1 picked');
    await bo.tap('.grid li:nth-child(2) .pick');
    await waitForText(bo, '.save-state', 'Saved');
    await snap(bo, 'phone-21-second-person');

    const selection = await held.service.selection(project.id);
    assert.deepEqual(
      selection.people.map((p) => [p.name, p.photoIds, p.unsureIds]),
      [
        ['Ana', [project.photos[0].id], [project.photos[0].id]],
        ['Bo', [project.photos[1].id], []],
      ],
    );
    assert.deepEqual(selection.photos.map((p) => p.id), project.photos.map((p) => p.id));
  });
});
