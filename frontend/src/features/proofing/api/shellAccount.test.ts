import { afterEach, describe, expect, it, vi } from 'vitest';
import { fakeServices } from '../../../testing/fakeServices';
import { followProofingAccount, proofingBaseUrl, useProofingAccount } from './shellAccount';

afterEach(() => useProofingAccount.setState({ account: null, error: null }));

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
