// A gallery's closing day: the photographer picks a day, the gallery closes
// at the end of that day in the photographer's time zone; the service keeps
// the moment (ms since 1970).

/** The last millisecond of the local day "YYYY-MM-DD"; null for an empty or unreadable text. */
export function endOfDay(day: string): number | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(day);
  if (!match) return null;
  const [year, month, date] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const end = new Date(year, month - 1, date, 23, 59, 59, 999);
  // A day that does not exist (February 30) rolls over: refuse it.
  if (end.getFullYear() !== year || end.getMonth() !== month - 1 || end.getDate() !== date) return null;
  return end.getTime();
}

/** The local day "YYYY-MM-DD" of `moment` (ms since 1970), as a date field shows it; "" for null. */
export function dayOf(moment: number | null): string {
  if (moment === null || !Number.isFinite(moment)) return '';
  const day = new Date(moment);
  const two = (n: number) => String(n).padStart(2, '0');
  return `${day.getFullYear()}-${two(day.getMonth() + 1)}-${two(day.getDate())}`;
}

/** True when a gallery closing at `expiresAt` is closed at `now`. */
export function isClosed(expiresAt: number | null, now: number): boolean {
  return expiresAt !== null && expiresAt <= now;
}
