import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ProofingAccessToken } from '../../../bridge';
import { fakeServices } from '../../../testing/fakeServices';
import { createShellAccount, followProofingAccount, proofingBaseUrl, useProofingAccount } from './shellAccount';
import { createTokenKeeper } from './tokens';

afterEach(() => useProofingAccount.setState({ account: null, error: null }));

const NOW = 1_800_000_000_000;

function keeperOver(proofing: ReturnType<typeof fakeServices>['proofing']) {
  return createTokenKeeper(
    createShellAccount(() => proofing),
    () => NOW,
  );
}

describe('the shell account under the token keeper', () => {
  it('hands out the shell token while it is good for another minute', async () => {
    const { proofing } = fakeServices();
    proofing.accessToken = vi.fn(async () => ({ accessToken: 'a1', expiresAt: NOW + 120_000 }));
    await expect(keeperOver(proofing).token()).resolves.toBe('a1');
    expect(proofing.refreshAccessToken).not.toHaveBeenCalled();
  });

  it('has the shell refresh a token close to its expiry, once for concurrent callers', async () => {
    const { proofing } = fakeServices();
    proofing.accessToken = vi.fn(async () => ({ accessToken: 'old', expiresAt: NOW + 30_000 }));
    let finish: (token: ProofingAccessToken) => void = () => {};
    proofing.refreshAccessToken = vi.fn(() => new Promise<ProofingAccessToken>((resolve) => (finish = resolve)));
    const keeper = keeperOver(proofing);
    const both = Promise.all([keeper.token(), keeper.token()]);
    await vi.waitFor(() => expect(proofing.refreshAccessToken).toHaveBeenCalledTimes(1));
    finish({ accessToken: 'new', expiresAt: NOW + 900_000 });
    await expect(both).resolves.toEqual(['new', 'new']);
    expect(proofing.refreshAccessToken).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['nobody is signed in', async () => null, 'Not signed in'],
    ['the service ended the sign-in', async () => ({ accessToken: 'old', expiresAt: 0 }), 'Not signed in'],
  ])('fails with "Not signed in" when %s', async (_, accessToken, message) => {
    const { proofing } = fakeServices();
    proofing.accessToken = vi.fn(accessToken);
    await expect(keeperOver(proofing).token()).rejects.toThrow(message);
  });

  it('passes on a refresh failure that does not end the sign-in', async () => {
    const { proofing } = fakeServices();
    proofing.accessToken = vi.fn(async () => ({ accessToken: 'old', expiresAt: 0 }));
    proofing.refreshAccessToken = vi.fn(async () =>
      Promise.reject(Object.assign(new Error('Cannot reach the proofing service'), { status: 0 })),
    );
    await expect(keeperOver(proofing).token()).rejects.toThrow('Cannot reach the proofing service');
  });
});

describe('following the account', () => {
  it('mirrors the shell account and its changes, for the requests\' base URL', async () => {
    const services = fakeServices();
    const stop = followProofingAccount(services.proofing);
    await vi.waitFor(() => expect(proofingBaseUrl()).toBe('http://127.0.0.1:8787'));
    services.changeProofingAccount({ baseUrl: 'https://proof.example.com', email: 'ana@example.com', keyring: false });
    expect(useProofingAccount.getState().account).toEqual({
      baseUrl: 'https://proof.example.com',
      email: 'ana@example.com',
      keyring: false,
    });
    stop();
    services.changeProofingAccount({ baseUrl: 'https://other.example.com', email: null, keyring: true });
    expect(proofingBaseUrl()).toBe('https://proof.example.com');
  });

  it('records why the shell could not be asked', async () => {
    const services = fakeServices();
    services.proofing.account = vi.fn(async () => Promise.reject(new Error('This desktop service is not available')));
    followProofingAccount(services.proofing);
    await vi.waitFor(() => expect(useProofingAccount.getState().error).toBe('This desktop service is not available'));
    expect(proofingBaseUrl()).toBe('');
  });
});
