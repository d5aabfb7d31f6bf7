import { fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setServices, type ProofingAccountInfo } from '../../bridge';
import { unavailableServices } from '../../bridge/services-unavailable';
import { fakeServices, type FakeServices } from '../../testing/fakeServices';
import { renderWithProviders } from '../../testing/render';
import { useProofingAccount } from '../proofing/api/shellAccount';
import { ProofingSection } from './ProofingSection';

let services: FakeServices;
let account: ProofingAccountInfo;

/** The shell's side: sign-in and sign-out change the account and tell the page. */
function shellAccount(start: Partial<ProofingAccountInfo> = {}) {
  account = { baseUrl: 'https://proof.example.com', email: null, keyring: true, ...start };
  const change = (next: Partial<ProofingAccountInfo>) => {
    account = { ...account, ...next };
    services.changeProofingAccount(account);
  };
  services.proofing.account = vi.fn(async () => account);
  services.proofing.signIn = vi.fn(async (email: string, password: string) => {
    if (password !== 'correct horse') throw Object.assign(new Error('Wrong e-mail or password'), { status: 401 });
    change({ email });
    return { email };
  });
  services.proofing.signOut = vi.fn(async () => change({ email: null }));
}

async function showSection() {
  renderWithProviders(<ProofingSection />);
  await screen.findByLabelText('Service address');
}

function signInWith(email: string, password: string) {
  fireEvent.click(screen.getByRole('button', { name: /Sign in…/ }));
  fireEvent.change(screen.getByLabelText('E-mail'), { target: { value: email } });
  fireEvent.change(screen.getByLabelText('Password'), { target: { value: password } });
  fireEvent.click(screen.getByRole('button', { name: 'Sign in' }));
}

beforeEach(() => {
  services = fakeServices();
  setServices(services);
  shellAccount();
});
afterEach(() => {
  setServices(unavailableServices);
  useProofingAccount.setState({ account: null, error: null });
});

describe('the proofing service section', () => {
  it('signs in through the shell and then offers to sign out', async () => {
    await showSection();
    expect(screen.getByText('Not signed in')).toBeTruthy();
    signInWith(' ana@example.com ', 'correct horse');
    await screen.findByText('Signed in as ana@example.com');
    expect(services.proofing.signIn).toHaveBeenCalledWith('ana@example.com', 'correct horse');
    expect(screen.queryByLabelText('Password')).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: /Sign out/ }));
    await screen.findByText('Not signed in');
  });

  it.each([
    ['a wrong password', Object.assign(new Error('Wrong e-mail or password'), { status: 401 }), 'Wrong e-mail or password'],
    [
      'an unreachable service',
      Object.assign(new Error('connection refused'), { status: 0 }),
      'Could not connect to the proofing service at https://proof.example.com. Make sure the service is reachable and its configured base URL is correct. Details: connection refused',
    ],
  ])('shows %s in the form and stays signed out', async (_, failure, message) => {
    services.proofing.signIn = vi.fn(async () => Promise.reject(failure));
    await showSection();
    signInWith('ana@example.com', 'whatever');
    expect((await screen.findByRole('alert')).textContent).toBe(message);
    expect(screen.getByText('Not signed in')).toBeTruthy();
    expect((screen.getByLabelText('Password') as HTMLInputElement).disabled).toBe(false);
  });

  it('saves the base URL through the shell and shows why one is refused', async () => {
    services.proofing.setBaseUrl = vi.fn(async (url: string) => {
      if (url.startsWith('http://')) throw new Error('Use https:// for a service on another machine');
    });
    await showSection();
    const field = screen.getByLabelText('Service address') as HTMLInputElement;
    expect(field.value).toBe('https://proof.example.com');

    fireEvent.change(field, { target: { value: 'http://proof.example.com' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Use https:// for a service on another machine');

    fireEvent.change(field, { target: { value: 'https://other.example.com' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect((await screen.findByRole('status')).textContent).toBe('Saved');
    expect(services.proofing.setBaseUrl).toHaveBeenLastCalledWith('https://other.example.com');
  });

  it('says that a sign-in lasts until the app quits when there is no keyring', async () => {
    shellAccount({ keyring: false });
    await showSection();
    expect(screen.getByText('No keyring is available on this desktop: a sign-in lasts until the app quits.')).toBeTruthy();
  });

  it('follows account changes the shell reports', async () => {
    await showSection();
    account = { ...account, email: 'bo@example.com' };
    services.changeProofingAccount(account);
    await waitFor(() => expect(screen.getByText('Signed in as bo@example.com')).toBeTruthy());
  });
});
