import { describe, expect, test } from 'vitest';

import { parseRoute } from './route';
import { touchFirst } from './pointer';
import { keysOf, text } from './texts';

describe('texts', () => {
  test('both languages hold the same keys with the same values to insert', () => {
    expect(keysOf('zh').sort()).toEqual(keysOf('en').sort());
    const names = (s: string) => [...s.matchAll(/\{\{(\w+)\}\}/g)].map((m) => m[1]).sort();
    for (const key of keysOf('en') as Parameters<typeof text>[1][])
      expect(names(text('zh', key)), key).toEqual(names(text('en', key)));
  });

  test('every Chinese text is written in Chinese, not left in English', () => {
    for (const key of keysOf('zh') as Parameters<typeof text>[1][]) {
      expect(text('zh', key), key).not.toBe(text('en', key));
      expect(text('zh', key), key).toMatch(/\p{Script=Han}/u);
    }
  });

  test('values are put in, with the singular form for one', () => {
    expect(text('en', 'bar.count', { count: 7, limit: 12 })).toBe('7 of 12 picked');
    expect(text('zh', 'bar.count', { count: 7, limit: 12 })).toBe('已选 7 / 12 张');
    expect(text('en', 'send.body', { count: 1 })).toMatch(/^You picked 1 photo\./);
    expect(text('en', 'send.body', { count: 2 })).toMatch(/^You picked 2 photos\./);
    expect(text('en', 'pick.add', { name: '{{count}}.jpg', count: 3 })).toBe('Pick {{count}}.jpg');
  });
});

describe('the gallery hint', () => {
  test.each([
    ['a touch screen', true, 'Tap a photo to see it large; tap the heart to pick it.'],
    ['a mouse or trackpad', false, 'Click a photo to see it large; click the heart to pick it.'],
  ])('with %s speaks of its own gesture', (_, coarse, hint) => {
    const touch = touchFirst((query) => ({ matches: query === '(pointer: coarse)' && coarse }));
    expect(text('en', touch ? 'gallery.hint.touch' : 'gallery.hint')).toBe(hint);
  });

  test('a browser that cannot say counts as a mouse', () => {
    expect(
      touchFirst(() => {
        throw new Error('no media queries');
      }),
    ).toBe(false);
  });
});

describe('page addresses', () => {
  test.each([
    ['/en/select/Ab-_09xyzABCDEFG', { language: 'en', slug: 'Ab-_09xyzABCDEFG' }],
    ['/zh/select/abc/', { language: 'zh', slug: 'abc' }],
    ['/fr/select/abc', null],
    ['/en/select/', null],
    ['/en/select/a/b', null],
    ['/en/select/%3Cscript%3E', null],
  ])('%s', (path, route) => {
    expect(parseRoute(path)).toEqual(route);
  });
});
