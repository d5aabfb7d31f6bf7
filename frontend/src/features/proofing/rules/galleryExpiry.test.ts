import { describe, expect, it } from 'vitest';
import { dayOf, endOfDay, isClosed } from './galleryExpiry';

describe("a gallery's closing day", () => {
  it.each([
    ['a day', '2027-02-28', new Date(2027, 1, 28, 23, 59, 59, 999).getTime()],
    ['a leap day', '2028-02-29', new Date(2028, 1, 29, 23, 59, 59, 999).getTime()],
    ['a day that does not exist', '2027-02-30', null],
    ['an empty field', '', null],
    ['a text that is no day', '28/02/2027', null],
  ])('%s', (_case, day, moment) => {
    expect(endOfDay(day)).toBe(moment);
  });

  it('shows the day a moment falls on, and nothing for none', () => {
    expect(dayOf(endOfDay('2027-12-31'))).toBe('2027-12-31');
    expect(dayOf(null)).toBe('');
  });

  it('is closed from the moment it closes on', () => {
    const end = endOfDay('2027-01-04')!;
    expect([isClosed(end, end - 1), isClosed(end, end), isClosed(null, end)]).toEqual([false, true, false]);
  });
});
