// One service and one browser for a test file: started before its tests,
// stopped after them. Read `held.service` and `held.browser` inside tests.
import { after, before } from 'node:test';

import { launchBrowser } from './browser.js';
import { startService } from './service.js';

export function serviceAndBrowser() {
  const held = { service: null, browser: null };
  before(async () => {
    held.service = await startService();
    held.browser = await launchBrowser();
  });
  after(async () => {
    await held.browser?.close();
    await held.service?.stop();
  });
  return held;
}
