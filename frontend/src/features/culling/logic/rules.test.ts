import { describe, expect, it } from 'vitest';
import { formatSize } from '../../../lib/formatSize';
import { bindingMatches, commandFor, type KeyPress } from '../../../lib/keyMatch';
import { DEFAULT_BINDINGS, type ShortcutBinding } from '../../../queries/shortcuts';
import { photo } from '../../../testing/records';
import { centredScroll, visibleRange } from './filmstripWindow';
import { opticalMetrics } from './formatting';
import { filmstripSource, previewSource, thumbnailSource } from './imageSource';
import { neighbourIndexes } from './preload';
import { toggleZoom, wheelZoom, zoomPercent } from '../../../lib/zoom';

const press = (code: string, key: string, mods: Partial<KeyPress> = {}): KeyPress => ({
  code,
  key,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  shiftKey: false,
  ...mods,
});

const bound = (fields: Partial<ShortcutBinding>): ShortcutBinding => ({
  id: 'x.y.z',
  command_id: 'x.y',
  scope: 'global_app',
  key: 'k',
  code: 'KeyK',
  modifiers_ctrl: false,
  modifiers_alt: false,
  modifiers_shift: false,
  modifiers_meta: false,
  platform: null,
  enabled: true,
  sort_order: 0,
  ...fields,
});

describe('the matching rule', () => {
  const ctrlOrMeta = bound({ modifiers_ctrl: true, modifiers_meta: true });
  it.each<[string, ShortcutBinding, KeyPress, boolean]>([
    ['code wins over the key (another layout)', bound({ key: 'k' }), press('KeyK', 'л'), true],
    ['a different code does not match the same key', bound({}), press('KeyL', 'k'), false],
    ['no code: key ignoring case', bound({ code: null, key: 'k' }), press('KeyX', 'K'), true],
    ['no code: other key', bound({ code: '', key: 'k' }), press('KeyK', 'j'), false],
    ['Ctrl and Meta pair: Ctrl held', ctrlOrMeta, press('KeyK', 'k', { ctrlKey: true }), true],
    ['Ctrl and Meta pair: Meta held', ctrlOrMeta, press('KeyK', 'k', { metaKey: true }), true],
    ['Ctrl and Meta pair: neither held', ctrlOrMeta, press('KeyK', 'k'), false],
    ['Ctrl only: Meta held instead', bound({ modifiers_ctrl: true }), press('KeyK', 'k', { metaKey: true }), false],
    ['no modifiers: Ctrl held', bound({}), press('KeyK', 'k', { ctrlKey: true }), false],
    ['Shift must match', bound({}), press('KeyK', 'K', { shiftKey: true }), false],
    ['Alt must match', bound({ modifiers_alt: true }), press('KeyK', 'k', { altKey: true }), true],
    ['disabled never matches', bound({ enabled: false }), press('KeyK', 'k'), false],
  ])('%s', (_, binding, event, expected) => {
    expect(bindingMatches(binding, event)).toBe(expected);
  });

  it.each([
    [press('Digit1', '1'), 'rating.keep'],
    [press('Space', ' '), 'rating.keep'],
    [press('KeyX', 'x'), 'rating.reject'],
    [press('ArrowDown', 'ArrowDown'), 'nav.folderNext'],
    [press('KeyK', 'k', { metaKey: true }), 'app.commandPalette'],
    [press('KeyK', 'k'), null],
    [press('KeyQ', 'q'), null],
  ])('the defaults map %o to %s', (event, command) => {
    expect(commandFor(DEFAULT_BINDINGS, event)).toBe(command);
  });

  it('the first binding in list order wins when two share a key', () => {
    const list = [bound({ command_id: 'a.first' }), bound({ command_id: 'b.second' })];
    expect(commandFor(list, press('KeyK', 'k'))).toBe('a.first');
  });
});

describe('info panel texts', () => {
  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1_572_864, '1.5 MB'],
  ])('%i bytes read %s', (bytes, text) => {
    expect(formatSize(bytes)).toBe(text);
  });

  it('lists the optical values present', () => {
    expect(opticalMetrics({ assetId: 'a', shutterSpeed: '1/250', aperture: '2.8', iso: 400, focalLength: '50mm' })).toBe(
      '1/250 · f/2.8 · ISO 400 · 50mm',
    );
    expect(opticalMetrics({ assetId: 'a', iso: 100 })).toBe('ISO 100');
    expect(opticalMetrics(null)).toBe('—');
  });
});

describe('image sources', () => {
  it.each([
    ['preview first for the viewer', photo('a', { previewCachePath: '/c/p.jpg', thumbnailCachePath: '/c/t.jpg' }), previewSource, '/c/p.jpg'],
    ['thumbnail first for the strip', photo('a', { previewCachePath: '/c/p.jpg', thumbnailCachePath: '/c/t.jpg' }), thumbnailSource, '/c/t.jpg'],
    ['a JPEG without previews shows itself', photo('a'), previewSource, '/photos/a.jpg'],
    ['backslashes become slashes', photo('a', { previewCachePath: 'C:\\c\\p.jpg' }), previewSource, 'C:/c/p.jpg'],
  ] as const)('%s', (_, asset, pick, path) => {
    expect(pick(asset)).toBe(`asset://localhost/${encodeURIComponent(path)}`);
  });

  it('a RAW file without previews has no source; a client photo shows its local web copy, never the web address', () => {
    expect(previewSource(photo('r', { mediaType: 'raw', absolutePath: '/p/r.cr3' }))).toBeNull();
    expect(thumbnailSource(photo('c', { remotePreviewUrl: 'https://x/c.jpg', previewCachePath: '/c/p.jpg' }))).toBe(
      `asset://localhost/${encodeURIComponent('/c/p.jpg')}`,
    );
    expect(previewSource(photo('c', { remotePreviewUrl: 'https://x/c.jpg', absolutePath: 'https://x/c.jpg' }))).toBeNull();
  });

  it('the filmstrip asks the shell for the embedded thumbnail of local files only', () => {
    const local = photo('a', { thumbnailCachePath: '/c/t?.jpg' });
    expect(filmstripSource(local)).toBe(`asset://localhost/${encodeURIComponent('/c/t?.jpg')}?thumbnail`);
    expect(filmstripSource(photo('c', { remotePreviewUrl: 'https://x/c.jpg', previewCachePath: '/c/w.jpg' }))).toBe(
      `asset://localhost/${encodeURIComponent('/c/w.jpg')}`,
    );
    expect(filmstripSource(photo('r', { mediaType: 'raw', absolutePath: '/p/r.cr3' }))).toBeNull();
  });
});

describe('the filmstrip window', () => {
  it('draws about 40 cells of 5000 wherever it is scrolled, with 10 on each side', () => {
    expect(visibleRange(0, 1200, 5000)).toEqual([0, 30]);
    expect(visibleRange(60 * 2500, 1200, 5000)).toEqual([2490, 2530]);
    expect(visibleRange(60 * 4990, 1200, 5000)).toEqual([4980, 5000]);
    expect(visibleRange(0, 800, 3)).toEqual([0, 3]);
  });

  it('centres the current cell and stays at the start for the first ones', () => {
    expect(centredScroll(300, 800)).toBe(300 * 60 - 400 + 30);
    expect(centredScroll(0, 800)).toBe(0);
    expect(centredScroll(3, 800)).toBe(0);
  });

  it('loads ahead the next two and the previous two photos at rest, inside the list', () => {
    expect(neighbourIndexes(5, 10)).toEqual([6, 7, 4, 3]);
    expect(neighbourIndexes(0, 2)).toEqual([1]);
    expect(neighbourIndexes(9, 10)).toEqual([8, 7]);
  });
});

describe('detail view zoom', () => {
  it.each([
    ['up at fit zooms to 120%', 0, -100, 1.2],
    ['down at fit stays at fit', 0, 100, 0],
    ['sideways at fit shows 100%', 0, 0, 1],
    ['up when zoomed adds 10%', 1, -100, 1.1],
    ['down when zoomed takes 10%', 1.2, 100, 1.1],
    ['down at 10% stays at 10%', 0.1, 100, 0.1],
    ['up at 800% stays at 800%', 8, -100, 8],
  ])('%s', (_, zoom, deltaY, expected) => {
    expect(wheelZoom(zoom, deltaY)).toBeCloseTo(expected);
  });

  it('double-click toggles between fit and 100%; the label is a whole percent', () => {
    expect(toggleZoom(0)).toBe(1);
    expect(toggleZoom(2.3)).toBe(0);
    expect(zoomPercent(0)).toBeNull();
    expect(zoomPercent(1.2)).toBe('120%');
  });
});
