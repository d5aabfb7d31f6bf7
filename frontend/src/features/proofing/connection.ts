// The one connection to the proofing service the page holds: the desktop
// requests over the shell's sign-in, with the base URL the shell tells. The
// base URL is read again before every piece of work, so a change in the
// preferences applies without a restart.
import { toast } from '../../components/toast';
import { proofingAccount, serviceBaseUrl } from './account';
import { proofingApi, type ProofingApi } from './api/projects';
import { createProofingClient } from './api/request';
import { createTokenKeeper } from './api/tokens';
import type { ProofingToasts } from './toasts';

export interface ProofingConnection {
  api: ProofingApi;
  /** The service base URL as last read. */
  baseUrl(): string;
}

let base = '';
// One keeper for the page, so that concurrent work shares one refresh.
const keeper = createTokenKeeper(proofingAccount());
const connection: ProofingConnection = {
  api: proofingApi(createProofingClient({ baseUrl: () => base, tokens: keeper })),
  baseUrl: () => base,
};

/** The connection, with the base URL read afresh from the shell. */
export async function connectProofing(): Promise<ProofingConnection> {
  base = await serviceBaseUrl();
  return connection;
}

/** The proofing work's toasts over the app's toaster. */
export const proofingToasts: ProofingToasts = {
  loading: (text) => toast.loading(text),
  success: (text, options) => toast.success(text, options),
  info: (text, options) => toast.info(text, options),
  error: (text, options) => toast.error(text, options),
};
