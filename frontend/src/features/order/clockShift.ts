// A camera's clock shift as the user types it (a sign and hours, minutes,
// seconds) and as the catalogue keeps it (signed seconds, at most 48 hours
// either way).
import type { StringKey } from '../../i18n/setup';

/** The largest shift either way, in seconds. */
export const MAX_SHIFT_SECONDS = 48 * 3600;

export interface ShiftFields {
  /** "+" moves the camera's photos later, "-" earlier. */
  sign: '+' | '-';
  hours: string;
  minutes: string;
  seconds: string;
}

/** The fields showing `shift` seconds. */
export function shiftFields(shift: number): ShiftFields {
  const size = Math.abs(Math.trunc(shift));
  return {
    sign: shift < 0 ? '-' : '+',
    hours: String(Math.floor(size / 3600)),
    minutes: String(Math.floor((size % 3600) / 60)),
    seconds: String(size % 60),
  };
}

/**
 * The signed seconds the fields say, or why they say none: a field that is
 * not a whole number (an empty field is 0), minutes or seconds of 60 or
 * more, or more than 48 hours in all.
 */
export function shiftSeconds(fields: ShiftFields): { seconds: number } | { error: StringKey } {
  const parts = [fields.hours, fields.minutes, fields.seconds].map((text) => text.trim());
  if (parts.some((text) => !/^\d*$/.test(text))) return { error: 'clocks.notNumber' };
  const [hours, minutes, seconds] = parts.map((text) => (text === '' ? 0 : Number(text))) as [number, number, number];
  if (minutes >= 60 || seconds >= 60) return { error: 'clocks.outOfRange' };
  const size = hours * 3600 + minutes * 60 + seconds;
  if (size > MAX_SHIFT_SECONDS) return { error: 'clocks.tooLarge' };
  return { seconds: fields.sign === '-' && size > 0 ? -size : size };
}
