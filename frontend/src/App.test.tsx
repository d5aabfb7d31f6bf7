import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { App } from './App';

afterEach(cleanup);

describe('first page', () => {
  it('names the product and shows the data folder once the back end answers', async () => {
    render(<App loadDataPath={() => Promise.resolve('/home/me/.local/share/com.loupewise.app/loupewise')} />);
    expect(screen.getByRole('heading', { name: 'Loupewise' })).toBeTruthy();
    expect(await screen.findByText('/home/me/.local/share/com.loupewise.app/loupewise')).toBeTruthy();
  });

  it('shows the back end error text when the call fails', async () => {
    render(<App loadDataPath={() => Promise.reject('App data dir error: no home')} />);
    expect(await screen.findByText('App data dir error: no home')).toBeTruthy();
  });
});
