// One virtual screen (Xvfb) per end-to-end test file.
import { after, before } from 'node:test';
import { startXvfb } from './harness.js';

/**
 * Starts an Xvfb before the calling file's tests and stops it after them.
 * Returns the screen, whose `display` is set once it has started.
 */
export function screenForTheseTests() {
  const screen = { display: null, stop: async () => {} };
  before(async () => Object.assign(screen, await startXvfb()));
  after(async () => screen.stop());
  return screen;
}
