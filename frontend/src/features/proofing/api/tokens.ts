// The access token the requests carry. The account (the shell's sign-in in
// the app) holds the token with its expiry and can refresh it; the keeper
// refreshes a token that expires within a minute and lets concurrent callers
// share one refresh.
import { failureText, notSignedIn, ProofingError } from './errors';

/** An access token with its expiry: milliseconds since 1970, or an ISO 8601 time. */
export interface AccessToken {
  accessToken: string;
  expiresAt: number | string;
}

/** What the requests need from the account sign-in. */
export interface ProofingAccount {
  /** The current access token, or null when nobody is signed in. */
  getAccessToken(): Promise<AccessToken | null>;
  /**
   * Exchanges the refresh token for a new access token. Rejects with an error
   * whose `status` is 401 (or whose text names an invalid token) when the
   * sign-in is over.
   */
  refreshAccessToken(): Promise<AccessToken>;
}

export interface TokenKeeper {
  /** A token good for at least another minute; rejects with "Not signed in" without a sign-in. */
  token(): Promise<string>;
  /** A freshly refreshed token; one refresh at a time, shared by every caller meanwhile. */
  refresh(): Promise<string>;
}

/** A token is refreshed this long before it expires. */
export const REFRESH_EARLY_MS = 60_000;

/** The expiry in milliseconds since 1970, or NaN when it cannot be read. */
export function expiryTime(expiresAt: unknown): number {
  if (typeof expiresAt === 'number') return expiresAt;
  if (typeof expiresAt !== 'string' || expiresAt.trim() === '') return Number.NaN;
  const number = Number(expiresAt);
  return Number.isFinite(number) ? number : Date.parse(expiresAt);
}

/** True when a refresh failure means the sign-in is over. */
export function endsSignIn(error: unknown): boolean {
  const status = (error as { status?: unknown } | null)?.status;
  if (status === 401) return true;
  return /invalid[\s_-]*(refresh[\s_-]*|access[\s_-]*)?token/i.test(failureText(error));
}

/** The keeper over `account`; `now` gives milliseconds since 1970. */
export function createTokenKeeper(account: ProofingAccount, now: () => number = Date.now): TokenKeeper {
  let running: Promise<string> | null = null;

  function refresh(): Promise<string> {
    running ??= account
      .refreshAccessToken()
      .then(
        (fresh) => {
          if (!fresh?.accessToken) throw notSignedIn();
          return fresh.accessToken;
        },
        (error: unknown) => {
          if (endsSignIn(error)) throw notSignedIn();
          throw error instanceof Error ? error : new ProofingError(failureText(error) || String(error));
        },
      )
      .finally(() => {
        running = null;
      });
    return running;
  }

  async function token(): Promise<string> {
    const current = await account.getAccessToken();
    if (!current?.accessToken) throw notSignedIn();
    const expiry = expiryTime(current.expiresAt);
    // An unreadable expiry is taken as expired (NaN fails the comparison).
    if (!(expiry - now() > REFRESH_EARLY_MS)) return refresh();
    return current.accessToken;
  }

  return { token, refresh };
}
