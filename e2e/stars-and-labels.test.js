// Stars and colour labels in the real app: the default keys give them to the
// photo on screen, the viewer shows them in words, the catalogue stores them,
// and undo takes one back.
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { importPickedFolder, pressChord, startPicking, stop, storedAssets, tempFolder, untilEqual, writeSampleCopies } from './harness.js';
import { screenForTheseTests } from './screen.js';

const NAMES = ['IMG_2000.jpg', 'IMG_2001.jpg'];

const writePhotos = (dir) => writeSampleCopies(dir, NAMES, 'teal-white');

const xvfb = screenForTheseTests();

describe('stars and colour labels', () => {
  const home = tempFolder();
  const photos = join(home.path, 'stars');
  const picks = join(home.path, 'picks.txt');
  let app;
  let folderId;

  const stored = async () =>
    (await storedAssets(app, folderId)).map((asset) => [asset.fileName, asset.ratingTag, asset.stars, asset.colorLabel]);
  const marks = () => app.page.$eval('[data-testid="rating-marks"]', (element) => element.textContent).catch(() => null);

  before(async () => {
    app = await startPicking({ display: xvfb.display, home, photos, picks, fill: writePhotos, env: { LOUPEWISE_TEST_HOOKS: '1' } });
    folderId = await importPickedFolder(app);
  });
  after(async () => {
    if (app) await stop(app);
    home.remove();
  });

  it('Shift+4 and Alt+6 give four stars and the red label, shown and stored; the photo stays on screen', async () => {
    await pressChord(app.page, ['Shift', 'Digit4']);
    await pressChord(app.page, ['Alt', 'Digit6']);
    await untilEqual(marks, '★★★★Red');
    await untilEqual(stored, [
      ['IMG_2000.jpg', 'none', 4, 'red'],
      ['IMG_2001.jpg', 'none', 0, 'none'],
    ]);
  });

  it('undo takes the label back and leaves the stars', async () => {
    await pressChord(app.page, ['Control', 'KeyZ']);
    await untilEqual(marks, '★★★★');
    await untilEqual(stored, [
      ['IMG_2000.jpg', 'none', 4, 'none'],
      ['IMG_2001.jpg', 'none', 0, 'none'],
    ]);
  });
});
