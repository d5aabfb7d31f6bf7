// Access codes are 6 characters; clients may type them in any case and with
// spaces (as they are often read out or copied in groups).
export const kCodeLength = 6;

// The code as the service compares it: spaces removed, upper case.
export function normalizeCode(typed: string): string {
  return typed.replace(/\s+/g, '').toUpperCase();
}

// True when the typed text can be sent: exactly 6 letters or digits.
export function isCompleteCode(typed: string): boolean {
  return /^[A-Z0-9]{6}$/.test(normalizeCode(typed));
}

// Whole minutes to wait from a Retry-After value in seconds (at least 1).
export function waitMinutes(retryAfterSeconds: number): number {
  if (!Number.isFinite(retryAfterSeconds) || retryAfterSeconds <= 0) return 1;
  return Math.max(1, Math.ceil(retryAfterSeconds / 60));
}
