// The failure of a proofing-service request: a text to show as is, and the
// HTTP status when the service answered.
import { strings } from '../../../i18n/setup';

export class ProofingError extends Error {
  constructor(
    message: string,
    readonly status?: number,
  ) {
    super(message);
    this.name = 'ProofingError';
  }
}

/** "Not signed in" in the interface language. */
export function notSignedIn(): ProofingError {
  return new ProofingError(strings.t('proofing.client.notSignedIn'), 401);
}

/** The text of a failure for a toast: its message, or the value itself when it is a text. */
export function failureText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return '';
}
