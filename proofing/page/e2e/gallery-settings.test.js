// What the photographer sets per gallery, seen in a real browser against the
// real service: an expiry after which the page says the gallery has closed
// (and reopening it), and downloads of the picked photos' proofs.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { openPage, snap, textOf, waitForText } from './browser.js';
import { serviceAndBrowser } from './setup.js';

const PHOTOS = [
  { name: 'DSC_0201.jpg', width: 1600, height: 1000, from: '#7c2d12', to: '#fde68a' },
  { name: 'DSC_0202.jpg', width: 1000, height: 1500, from: '#1e3a8a', to: '#bfdbfe' },
];
const PHONE = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };

const held = serviceAndBrowser();

const setProject = (project, fields) => held.service.desktop('PATCH', `/api/desktop/projects/${project.id}`, fields);

async function unlock(page, project, name = 'Mia') {
  await page.goto(`${held.service.origin}/en/select/${project.slug}`);
  await page.waitForSelector('#access-code');
  await page.type('#visitor-name', name);
  await page.type('#access-code', project.code);
  await page.keyboard.press('Enter');
  await page.waitForSelector('.grid');
}

describe('gallery settings', () => {
  test('after its expiry the page says the gallery has closed, in both languages, until it is reopened', async () => {
    const project = await held.service.makeProject('Closed wedding', 2, PHOTOS);
    const page = await openPage(held.browser);
    await unlock(page, project);

    await setProject(project, { expiresAt: Date.now() - 1000 });
    await page.reload();
    await waitForText(page, 'h1', 'This gallery has closed');
    assert.equal(await page.$('.grid'), null);
    assert.equal(await page.$('#access-code'), null);
    await snap(page, 'desktop-30-gallery-closed');

    const phone = await openPage(held.browser, PHONE);
    await phone.goto(`${held.service.origin}/zh/select/${project.slug}`);
    await waitForText(phone, 'h1', '此相册已关闭');
    await snap(phone, 'phone-30-gallery-closed');

    await setProject(project, { expiresAt: null });
    await page.reload();
    await page.waitForSelector('.grid');  // the session of before still opens it
    assert.equal(await textOf(page, 'h1'), 'Closed wedding');
  });

  test('a picked photo downloads only when the photographer offers it', async () => {
    const project = await held.service.makeProject('Portraits to keep', 2, PHOTOS);
    const page = await openPage(held.browser);
    await unlock(page, project);
    await page.click('.grid li:nth-child(1) .pick');
    await waitForText(page, '.save-state', 'Saved');
    await page.click('.grid li:nth-child(1) .open');
    await page.waitForSelector('dialog.viewer[open]');
    assert.equal(await page.$('a.download'), null);  // off by default
    await page.keyboard.press('Escape');

    await setProject(project, { clientDownload: true });
    await page.reload();
    await page.waitForSelector('.grid');
    await page.click('.grid li:nth-child(1) .open');
    await page.waitForSelector('dialog.viewer[open] a.download');
    assert.equal(await textOf(page, 'a.download'), 'Download');
    const fetched = await page.$eval('a.download', async (link) => {
      const answer = await fetch(link.href, { credentials: 'same-origin' });
      return {
        status: answer.status,
        type: answer.headers.get('Content-Type'),
        disposition: answer.headers.get('Content-Disposition'),
        size: (await answer.arrayBuffer()).byteLength,
      };
    });
    assert.equal(fetched.status, 200);
    assert.equal(fetched.type, 'image/jpeg');
    assert.match(fetched.disposition, /^attachment; filename="DSC_0201\.jpg"/);
    assert.ok(fetched.size > 1000);
    await snap(page, 'desktop-31-download');
    // The next photo is not picked: nothing to download.
    await page.keyboard.press('ArrowRight');
    await waitForText(page, '.viewer-position', '2 of 2');
    assert.equal(await page.$('a.download'), null);
    const refused = await page.evaluate(
      async (url) => (await fetch(url, { credentials: 'same-origin' })).status,
      `/api/client/projects/${project.slug}/downloads/${project.photos[1].id}`,
    );
    assert.equal(refused, 404);
  });
});
