// The proofing account the page works with: the shell keeps the sign-in
// and its tokens (the page never stores them) and tells the service's base
// URL. Everything proofing in the page takes the account from here.
import { services } from '../../bridge';
import { createShellAccount } from './api/shellAccount';
import type { ProofingAccount } from './api/tokens';

/** The sign-in as the shell holds it. */
export function proofingAccount(): ProofingAccount {
  return createShellAccount();
}

/** The configured service base URL, asked of the shell; empty when it cannot tell. */
export async function serviceBaseUrl(): Promise<string> {
  try {
    return (await services().proofing.account()).baseUrl ?? '';
  } catch {
    return '';
  }
}
