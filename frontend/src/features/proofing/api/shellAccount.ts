// The photographer's sign-in as the page sees it: the shell keeps the
// tokens and the back end uses them; the page never sees one. The account
// store mirrors what the shell tells (base URL, e-mail, keyring) for the
// views and the client link.
import { create } from 'zustand';
import type { ProofingAccountInfo, ShellServices } from '../../../bridge';
import { services as currentServices } from '../../../bridge';

/** The proofing part of the desktop services. */
export type ProofingServices = ShellServices['proofing'];

export interface ProofingAccountState {
  /** Null until the shell has answered once. */
  account: ProofingAccountInfo | null;
  /** The shell could not be asked (outside the desktop app). */
  error: string | null;
  setAccount(account: ProofingAccountInfo): void;
}

export const useProofingAccount = create<ProofingAccountState>()((set) => ({
  account: null,
  error: null,
  setAccount: (account) => set({ account, error: null }),
}));

/** The base URL requests go to; empty before the shell has answered. */
export function proofingBaseUrl(): string {
  return useProofingAccount.getState().account?.baseUrl ?? '';
}

/**
 * Reads the account from the shell and follows its changes; returns the
 * function that stops following.
 */
export function followProofingAccount(proofing: ProofingServices = currentServices().proofing): () => void {
  const { setAccount } = useProofingAccount.getState();
  const stop = proofing.onAccountChanged(setAccount);
  proofing.account().then(setAccount, (error: unknown) =>
    useProofingAccount.setState({ error: error instanceof Error ? error.message : String(error) }),
  );
  return stop;
}
