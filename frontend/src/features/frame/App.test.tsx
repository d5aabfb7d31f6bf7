import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { runAction } from '../../actions/registry';
import { setServices } from '../../bridge';
import { unavailableServices } from '../../bridge/services-unavailable';
import { createStrings } from '../../i18n/setup';
import { UI_START, useUiStore } from '../../stores/ui';
import { fakeServices, type FakeServices } from '../../testing/fakeServices';
import { App } from './App';
import { useCrashRequest } from './CrashOnRequest';

// Outside the desktop shell every command fails, as load_preferences may:
// the start-up then goes by the system locale.
let services: FakeServices;
let errors: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  services = fakeServices();
  setServices(services);
  useUiStore.setState(UI_START);
  errors = vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  setServices(unavailableServices);
  useCrashRequest.getState().clear();
  errors.mockRestore();
});

describe('the front end', () => {
  it('starts in the system language and redraws the views and the menu on a change', async () => {
    vi.mocked(services.os.locale).mockResolvedValue('zh-CN');
    const strings = createStrings('en');
    render(<App strings={strings} />);
    expect(await screen.findByRole('button', { name: '快速选片' })).toBeTruthy();
    await vi.waitFor(() => expect(services.menu.set).toHaveBeenCalledTimes(1));
    expect(document.documentElement.lang).toBe('zh');

    act(() => useUiStore.getState().setActiveWorkflow('help'));
    expect(screen.getByRole('heading', { name: '联系我们' })).toBeTruthy();

    await act(() => strings.changeLanguage('en'));
    expect(screen.getByRole('heading', { name: 'Contact Us' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Quick Select' })).toBeTruthy();
    await vi.waitFor(() => expect(services.menu.set).toHaveBeenCalledTimes(2));
    expect(vi.mocked(services.menu.set).mock.calls[1]![0].submenus[2]!.label).toBe('View');
  });

  it('shows one workflow at a time', () => {
    render(<App strings={createStrings('en')} />);
    const shown = () => screen.getByRole('main').dataset.workflow;
    expect(shown()).toBe('quick-select');
    expect(screen.getByTestId('quick-select-view')).toBeTruthy();
    act(() => useUiStore.getState().setActiveWorkflow('pair-match'));
    expect(screen.getByTestId('pairing-view')).toBeTruthy();
    expect(screen.queryByTestId('quick-select-view')).toBeNull();
  });

  it('runs the menu actions it registers while mounted', async () => {
    const { unmount } = render(<App strings={createStrings('en')} />);
    await runAction('app.preferences');
    await runAction('view.toggleLeftDock');
    await runAction('app.about');
    expect(useUiStore.getState()).toMatchObject({ preferencesOpen: true, leftDockExpanded: true });
    expect(services.dialog.message).toHaveBeenCalledWith(
      expect.stringMatching(/^Loupewise\n\nVersion: 0\.1\.0\n\n.+/),
      expect.objectContaining({ kind: 'info' }),
    );
    unmount();
    await expect(runAction('app.preferences')).resolves.toBe(false);
  });

  it('shows the error screen when a view fails to draw, and the interface again on "Try Again"', () => {
    render(<App strings={createStrings('en')} />);
    act(() => useCrashRequest.getState().request('boom'));
    expect(screen.getByRole('heading', { name: 'Something went wrong' })).toBeTruthy();
    expect(screen.queryByTestId('main-layout')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Try Again' }));
    expect(screen.getByTestId('main-layout')).toBeTruthy();
  });
});
