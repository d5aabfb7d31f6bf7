import { describe, expect, it, vi } from 'vitest';
import { createTokenKeeper, type AccessToken, type ProofingAccount } from './tokens';

const NOW = 1_800_000_000_000;

/** An account holding `current`; `refresh` answers its refreshes. */
function account(current: AccessToken | null, refresh: () => Promise<AccessToken> = async () => ({ accessToken: 'new', expiresAt: NOW + 900_000 })) {
  return { getAccessToken: async () => current, refreshAccessToken: vi.fn(refresh) } satisfies ProofingAccount;
}

describe('the access token', () => {
  it('fails with "Not signed in" when there is none', async () => {
    for (const current of [null, { accessToken: '', expiresAt: NOW + 900_000 }]) {
      const holder = account(current);
      await expect(createTokenKeeper(holder, () => NOW).token()).rejects.toThrow('Not signed in');
      expect(holder.refreshAccessToken).not.toHaveBeenCalled();
    }
  });

  it.each<[string, number | string, string]>([
    ['good for longer than a minute', NOW + 60_001, 'old'],
    ['good for longer than a minute, as an ISO time', new Date(NOW + 120_000).toISOString(), 'old'],
    ['expiring within the minute', NOW + 59_000, 'new'],
    ['already expired', NOW - 1, 'new'],
    ['with an unreadable expiry', 'soon', 'new'],
    ['with an empty expiry', '', 'new'],
  ])('%s gives "%s"', async (_case, expiresAt, token) => {
    const keeper = createTokenKeeper(account({ accessToken: 'old', expiresAt }), () => NOW);
    await expect(keeper.token()).resolves.toBe(token);
  });

  it('shares one refresh among concurrent callers and refreshes again afterwards', async () => {
    let finish: (token: AccessToken) => void = () => {};
    const holder = account({ accessToken: 'old', expiresAt: NOW }, () => new Promise((resolve) => (finish = resolve)));
    const keeper = createTokenKeeper(holder, () => NOW);
    const waiting = Promise.all([keeper.token(), keeper.refresh(), keeper.token()]);
    await vi.waitFor(() => expect(holder.refreshAccessToken).toHaveBeenCalledTimes(1));
    finish({ accessToken: 'shared', expiresAt: NOW + 900_000 });
    await expect(waiting).resolves.toEqual(['shared', 'shared', 'shared']);
    void keeper.refresh();
    expect(holder.refreshAccessToken).toHaveBeenCalledTimes(2);
  });

  it.each<[string, unknown, string]>([
    ['a 401', Object.assign(new Error('Refresh token already used'), { status: 401 }), 'Not signed in'],
    ['an invalid-token error', new Error('Invalid refresh token'), 'Not signed in'],
    ['an invalid_token text', 'invalid_token', 'Not signed in'],
    ['any other failure', new Error('Keyring locked'), 'Keyring locked'],
  ])('a refresh that fails with %s fails with "%s"', async (_case, failure, message) => {
    const keeper = createTokenKeeper(account({ accessToken: 'old', expiresAt: NOW }, () => Promise.reject(failure)), () => NOW);
    await expect(keeper.token()).rejects.toThrow(message);
  });

  it('a failed refresh does not block the next one', async () => {
    let calls = 0;
    const holder = account({ accessToken: 'old', expiresAt: NOW }, async () => {
      calls += 1;
      if (calls === 1) throw new Error('offline');
      return { accessToken: 'second', expiresAt: NOW + 900_000 };
    });
    const keeper = createTokenKeeper(holder, () => NOW);
    await expect(keeper.refresh()).rejects.toThrow('offline');
    await expect(keeper.refresh()).resolves.toBe('second');
  });
});
