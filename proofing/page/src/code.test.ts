import { describe, expect, test } from 'vitest';

import { isCompleteCode, normalizeCode, waitMinutes } from './code';

describe('access codes as typed', () => {
  test.each([
    ['ab2c3d', 'AB2C3D', true],
    [' AB2 C3D ', 'AB2C3D', true],
    ['ab\t2c\n3d', 'AB2C3D', true],
    ['AB2C3', 'AB2C3', false],
    ['AB2C3D4', 'AB2C3D4', false],
    ['AB-C3D', 'AB-C3D', false],
    ['', '', false],
  ])('%j is sent as %j (complete: %s)', (typed, sent, complete) => {
    expect(normalizeCode(typed)).toBe(sent);
    expect(isCompleteCode(typed)).toBe(complete);
  });
});

describe('waiting after too many attempts', () => {
  test.each([
    [900, 15],
    [61, 2],
    [60, 1],
    [1, 1],
    [0, 1],
    [Number.NaN, 1],
  ])('Retry-After %s seconds reads as %s minutes', (seconds, minutes) => {
    expect(waitMinutes(seconds)).toBe(minutes);
  });
});
