// The proofing account as the shell tells it: the sign-in and its tokens
// stay in the shell (the page never sees a token); the page reads only the
// service's base URL, for the client link.
import { services } from '../../bridge';

/** The configured service base URL, asked of the shell; empty when it cannot tell. */
export async function serviceBaseUrl(): Promise<string> {
  try {
    return (await services().proofing.account()).baseUrl ?? '';
  } catch {
    return '';
  }
}
