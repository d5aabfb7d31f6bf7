import { describe, expect, it } from 'vitest';
import { absolutePreviewUrl, clientLink } from './links';
import { clampSelectionLimit } from './selectionLimit';
import { sizeText } from './sizeText';

describe('clampSelectionLimit', () => {
  it.each<[unknown, number, number]>([
    [50, 12, 12],
    [5, 12, 5],
    [12, 12, 12],
    [7.9, 12, 7],
    [0, 12, 1],
    [-3, 12, 1],
    [0.5, 12, 1],
    [Number.NaN, 12, 1],
    [Number.POSITIVE_INFINITY, 12, 1],
    ['5', 12, 1],
    [undefined, 12, 1],
    [3, 0, 1],
    [3, -2, 1],
    [3, 2.5, 2],
    [3, Number.NaN, 1],
  ])('clamp(%s, %s) is %s', (value, maximum, expected) => {
    expect(clampSelectionLimit(value, maximum)).toBe(expected);
  });
});

describe('absolutePreviewUrl', () => {
  it.each([
    ['/media/p1/a.jpg', 'https://proof.example', 'https://proof.example/media/p1/a.jpg'],
    ['/media/p1/a.jpg', 'https://proof.example/', 'https://proof.example/media/p1/a.jpg'],
    ['media/p1/a.jpg', 'http://127.0.0.1:8080', 'http://127.0.0.1:8080/media/p1/a.jpg'],
    ['https://cdn.example/a.jpg', 'http://127.0.0.1:8080', 'https://cdn.example/a.jpg'],
    ['HTTP://CDN.example/a.jpg', 'http://127.0.0.1:8080', 'HTTP://CDN.example/a.jpg'],
    // Only http and https count as absolute.
    ['//cdn.example/a.jpg', 'https://proof.example', 'https://proof.example//cdn.example/a.jpg'],
    ['ftp://cdn.example/a.jpg', 'https://proof.example', 'https://proof.example/ftp://cdn.example/a.jpg'],
  ])('%s on %s is %s', (url, base, expected) => {
    expect(absolutePreviewUrl(url, base)).toBe(expected);
  });
});

describe('clientLink', () => {
  it.each([
    ['https://proof.example/', 'k3x9', 'zh', 'https://proof.example/zh/select/k3x9'],
    ['https://proof.example', 'k3x9', 'en', 'https://proof.example/en/select/k3x9'],
    ['https://proof.example', '', 'en', ''],
    ['https://proof.example', null, 'en', ''],
  ] as const)('on %s with slug %s in %s is "%s"', (base, slug, language, expected) => {
    expect(clientLink(base, slug, language)).toBe(expected);
  });
});

describe('sizeText', () => {
  it.each<[number | null | undefined, string]>([
    [undefined, '—'],
    [null, '—'],
    [0, '—'],
    [-5, '—'],
    [1, '1 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1536, '1.5 KB'],
    [1048575, '1024.0 KB'],
    [1048576, '1.0 MB'],
    [25 * 1024 * 1024 + 104858, '25.1 MB'],
  ])('%s bytes read "%s"', (bytes, expected) => {
    expect(sizeText(bytes)).toBe(expected);
  });
});
