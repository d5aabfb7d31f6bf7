// Debian's chromium driven by puppeteer-core, headless, one fresh profile per
// launch; screenshots go to the screenshot folder.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';

import { screenshotDir } from './service.js';

export const chromiumBinary = process.env.CHROMIUM_BIN ?? '/usr/bin/chromium';

export async function launchBrowser() {
  return puppeteer.launch({
    executablePath: chromiumBinary,
    headless: true,
    args: ['--no-sandbox', '--disable-dev-shm-usage', '--disable-gpu', '--no-first-run', '--lang=en-US'],
  });
}

/** A page in its own browser context (its own cookies), sized as given. */
export async function openPage(browser, viewport = { width: 1280, height: 860 }) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  page.requests = requests;
  const messages = [];
  page.on('console', (message) => messages.push(message.text()));
  page.messages = messages;
  return page;
}

/** Saves a screenshot of the page's current state as NAME.png. */
export async function snap(page, name) {
  mkdirSync(screenshotDir, { recursive: true });
  await page.screenshot({ path: join(screenshotDir, `${name}.png`) });
}

/** The text of the first element matching `selector`, trimmed. */
export async function textOf(page, selector) {
  return page.$eval(selector, (element) => element.textContent.trim());
}

/** Waits until the element matching `selector` has exactly `text`. */
export async function waitForText(page, selector, text) {
  await page.waitForFunction(
    (s, t) => document.querySelector(s)?.textContent.trim() === t,
    { timeout: 10_000 },
    selector,
    text,
  );
}
