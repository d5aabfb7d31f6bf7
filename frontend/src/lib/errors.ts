// Turning the error values that reach the page (a back-end command's text or
// object, a thrown Error) into text for a message or a log line.

/** The text of an error value for a message or a log line. */
export function errorText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  try {
    return JSON.stringify(error);
  } catch {
    return String(error);
  }
}
