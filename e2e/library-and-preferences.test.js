// The library dock, the command palette and the shortcut editor in the real
// app: importing a folder through the (scripted) folder picker and by a drag
// replayed through the shell, toggling the dock from the palette, and a
// shortcut changed in the preferences taking effect at once.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import {
  callService,
  clickText,
  invoke,
  openPreferences,
  PALETTE,
  PREFERENCES,
  runPaletteCommand,
  start,
  stop,
  tempFolder,
} from './harness.js';
import { screenForTheseTests } from './screen.js';
import { writePng } from './png.js';

const DOCK = '[data-testid="library-dock"]';

const xvfb = screenForTheseTests();

const dockExpanded = (page) => page.$eval(DOCK, (dock) => dock.dataset.expanded);

describe('the library dock, the palette and the shortcut editor', () => {
  const home = tempFolder();
  const photos = join(home.path, 'Shoot 1');
  const picks = join(home.path, 'picks.txt');
  let app;

  before(async () => {
    mkdirSync(photos);
    writeFileSync(picks, `${photos}\n`);
    app = await start({
      display: xvfb.display,
      dataHome: home.path,
      env: { LOUPEWISE_TEST_FOLDER_PICKS: picks, LOUPEWISE_TEST_HOOKS: '1' },
    });
    await app.page.waitForSelector(DOCK, { timeout: 30_000 });
  });
  after(async () => {
    if (app) await stop(app);
    home.remove();
  });

  it('toggles the dock from the command palette', async () => {
    const { page } = app;
    assert.equal(await dockExpanded(page), 'false');
    await runPaletteCommand(page, 'left dock');
    assert.equal(await dockExpanded(page), 'true');
  });

  it('imports the picked folder, scans it and lists it as the active folder (an empty folder counts "—")', async () => {
    const { page } = app;
    await clickText(page, `${DOCK} button`, 'Import Folder');
    const row = await page.waitForFunction(
      () => {
        const row = document.querySelector('[data-testid="library-dock"] [data-folder-id][aria-current="true"]');
        return row && /Shoot 1/.test(row.textContent) && /—$/.test(row.textContent.trim()) && row.textContent;
      },
      { timeout: 30_000 },
    );
    assert.match(await row.jsonValue(), /^Shoot 1.*\/Shoot 1\s*—$/);
    const folders = await invoke(app, 'list_folders', {});
    assert.deepEqual(
      folders.value.map((folder) => [folder.displayName, folder.totalCount]),
      [['Shoot 1', 0]],
    );
  });

  it('imports a folder dragged onto the dock, scans it and opens it; a file dragged along is ignored', async () => {
    const { page } = app;
    const dropped = join(home.path, 'Dropped');
    mkdirSync(dropped);
    for (const name of ['a.png', 'b.png']) writePng(join(dropped, name), 32, 24);
    const file = join(dropped, 'a.png');
    const box = await page.$eval(DOCK, (dock) => {
      const r = dock.getBoundingClientRect();
      return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };
    });
    for (const type of ['enter', 'over', 'drop']) {
      const answer = await callService(app, 'test.drag', { type, paths: [file, dropped], ...box });
      assert.equal(answer.ok, true, `drag step ${type}: ${answer.value}`);
    }
    // Scanned (2 photos, none rated, so 2 left unrated) and active.
    await page.waitForFunction(
      () => {
        const row = document.querySelector('[data-testid="library-dock"] [data-folder-id][aria-current="true"]');
        return row && /^Dropped.*\/Dropped\s*(2 photos\s*)?0\/2\s*2 unrated$/.test(row.textContent.trim());
      },
      { timeout: 30_000 },
    );
    // Both came in within a second or so: their order in the list is not fixed.
    const folders = await invoke(app, 'list_folders', {});
    assert.deepEqual(folders.value.map((folder) => [folder.displayName, folder.totalCount]).sort(), [
      ['Dropped', 2],
      ['Shoot 1', 0],
    ]);
  });

  it('uses a shortcut captured in the preferences at once', async () => {
    const { page } = app;
    await openPreferences(page, 'Shortcuts');
    await page.click('[data-binding-id="app.commandPalette.k"]');
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyJ');
    await page.keyboard.up('Control');
    await page.waitForSelector('[data-binding-id="app.commandPalette.k"]:not([data-capturing])');
    await page.waitForFunction(() => !document.querySelector('[data-binding-id="app.commandPalette.k"]').className.includes('text-ink-muted'));
    const stored = await invoke(app, 'get_shortcut_bindings', {});
    const palette = stored.value.find((binding) => binding.id === 'app.commandPalette.k');
    assert.deepEqual(
      [palette.key, palette.code, palette.modifiers_ctrl, palette.modifiers_meta],
      ['j', 'KeyJ', true, false],
    );
    await page.keyboard.press('Escape');
    await page.waitForSelector(PREFERENCES, { hidden: true });
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyJ');
    await page.keyboard.up('Control');
    await page.waitForSelector(`${PALETTE} input`, { visible: true });
  });
});
