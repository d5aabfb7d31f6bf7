// The proofing account the page works with: the shell keeps the sign-in
// and its tokens (the page never stores them) and tells the service's base
// URL. Everything proofing in the page takes the account from here.
import { services } from '../../bridge';
import { notSignedIn } from './api/errors';
import type { AccessToken, ProofingAccount } from './api/tokens';

/** What the shell's proofing service offers the page. */
export interface ShellProofing {
  account(): Promise<{ baseUrl: string; email: string | null; keyring: boolean }>;
  accessToken(): Promise<AccessToken | null>;
  refreshAccessToken(): Promise<AccessToken>;
}

/** The shell's proofing service, when this shell has one. */
export function shellProofing(): ShellProofing | undefined {
  return (services() as { proofing?: ShellProofing }).proofing;
}

/** The sign-in as the shell holds it; without a proofing service nobody is signed in. */
export function proofingAccount(): ProofingAccount {
  return {
    getAccessToken: async () => (await shellProofing()?.accessToken()) ?? null,
    refreshAccessToken: async () => {
      const shell = shellProofing();
      if (!shell) throw notSignedIn();
      return shell.refreshAccessToken();
    },
  };
}

/** The configured service base URL; empty when the shell tells none. */
export async function serviceBaseUrl(): Promise<string> {
  try {
    return (await shellProofing()?.account())?.baseUrl ?? '';
  } catch {
    return '';
  }
}
