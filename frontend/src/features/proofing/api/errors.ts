// The text of a failed proofing command for a toast.

/** The text of a failure for a toast: its message, or the value itself when it is a text. */
export function failureText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return '';
}
