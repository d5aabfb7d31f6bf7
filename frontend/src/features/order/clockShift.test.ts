import { describe, expect, it } from 'vitest';
import { shiftFields, shiftSeconds, type ShiftFields } from './clockShift';

const fields = (sign: '+' | '-', hours: string, minutes = '', seconds = ''): ShiftFields => ({ sign, hours, minutes, seconds });

describe('reading a typed clock shift', () => {
  it.each([
    [fields('+', '1', '2', '3'), 3723],
    [fields('-', '0', '30'), -1800],
    [fields('-', '', '', ''), 0],
    [fields('+', ' 2 ', '', '05'), 7205],
    [fields('+', '48'), 172800],
    [fields('-', '48', '0', '0'), -172800],
  ])('%o is %i seconds', (typed, seconds) => {
    expect(shiftSeconds(typed)).toEqual({ seconds });
  });

  it.each([
    [fields('+', 'one'), 'clocks.notNumber'],
    [fields('+', '1.5'), 'clocks.notNumber'],
    [fields('+', '-1'), 'clocks.notNumber'],
    [fields('+', '1e2'), 'clocks.notNumber'],
    [fields('+', '0', '60'), 'clocks.outOfRange'],
    [fields('+', '0', '0', '75'), 'clocks.outOfRange'],
    [fields('+', '48', '0', '1'), 'clocks.tooLarge'],
    [fields('-', '49'), 'clocks.tooLarge'],
    [fields('+', '100000000000000000000'), 'clocks.tooLarge'],
  ])('%o is refused', (typed, error) => {
    expect(shiftSeconds(typed)).toEqual({ error });
  });

  it.each([0, 59, -3600, 3723, -172800])('shows %i seconds as fields that read back the same', (seconds) => {
    expect(shiftSeconds(shiftFields(seconds))).toEqual({ seconds });
  });
});
