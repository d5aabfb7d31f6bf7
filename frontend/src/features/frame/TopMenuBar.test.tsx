import { act, fireEvent, renderHook, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setServices } from '../../bridge';
import { unavailableServices } from '../../bridge/services-unavailable';
import { useThemeStore } from '../../stores/theme';
import { UI_START, useUiStore } from '../../stores/ui';
import { fakeServices, type FakeServices } from '../../testing/fakeServices';
import { renderWithProviders } from '../../testing/render';
import { TOP_BAR_HINT_KEY } from './TopBarHint';
import { TopMenuBar } from './TopMenuBar';
import { TOP_BAR_HIDE_DELAY_MS, useTopBarVisibility } from './useTopBarVisibility';
import { LABEL_COLLAPSE_DELAY_MS } from './WorkflowSwitcher';

let services: FakeServices;
beforeEach(() => {
  services = fakeServices();
  setServices(services);
  useUiStore.setState(UI_START);
  useThemeStore.setState({ theme: 'dark' });
});
afterEach(() => {
  setServices(unavailableServices);
  vi.useRealTimers();
});

describe('top bar visibility', () => {
  beforeEach(() => vi.useFakeTimers());

  it('shows on entering, and hides 300 ms after leaving unless the pointer comes back', () => {
    const { result } = renderHook(() => useTopBarVisibility(false));
    expect(result.current.visible).toBe(false);
    act(() => result.current.enter());
    expect(result.current.visible).toBe(true);
    act(() => result.current.leave());
    act(() => vi.advanceTimersByTime(TOP_BAR_HIDE_DELAY_MS - 1));
    expect(result.current.visible).toBe(true);
    act(() => result.current.enter());
    act(() => vi.advanceTimersByTime(TOP_BAR_HIDE_DELAY_MS * 2));
    expect(result.current.visible).toBe(true);
    act(() => result.current.leave());
    act(() => vi.advanceTimersByTime(TOP_BAR_HIDE_DELAY_MS));
    expect(result.current.visible).toBe(false);
  });

  it('stays while held, and after release until the pointer enters and leaves again', () => {
    const { result, rerender } = renderHook(({ held }) => useTopBarVisibility(held), { initialProps: { held: true } });
    expect(result.current.visible).toBe(true);
    act(() => result.current.enter());
    act(() => result.current.leave());
    rerender({ held: false });
    act(() => vi.advanceTimersByTime(TOP_BAR_HIDE_DELAY_MS * 3));
    expect(result.current.visible).toBe(true);
    act(() => result.current.enter());
    act(() => result.current.leave());
    act(() => vi.advanceTimersByTime(TOP_BAR_HIDE_DELAY_MS));
    expect(result.current.visible).toBe(false);
  });
});

describe('the hint at the hidden top bar', () => {
  const hint = () => screen.queryByTestId('top-bar-hint');

  it.each([
    ['"Got it" is pressed', () => fireEvent.click(screen.getByRole('button', { name: 'Got it' }))],
    ['the bar has been shown', () => fireEvent.pointerEnter(screen.getByTestId('top-trigger'))],
    ['the bar is pinned', () => act(() => useUiStore.getState().toggleTopMenuPin())],
  ])('shows on first start until %s, and never again', (_, end) => {
    const first = renderWithProviders(<TopMenuBar />);
    expect(hint()!.textContent).toContain('The top bar is hidden.');
    end();
    expect(hint()).toBeNull();
    first.unmount();
    act(() => useUiStore.setState(UI_START));
    renderWithProviders(<TopMenuBar />);
    expect(hint()).toBeNull();
    expect(localStorage.getItem(TOP_BAR_HINT_KEY)).toBe('1');
  });
});

describe('the top menu bar', () => {
  const bar = () => screen.getByTestId('top-menu-bar');

  it('slides in over the trigger strip and out after the pointer leaves', () => {
    vi.useFakeTimers();
    renderWithProviders(<TopMenuBar />);
    expect(bar().dataset.visible).toBe('false');
    fireEvent.pointerEnter(screen.getByTestId('top-trigger'));
    expect(bar().dataset.visible).toBe('true');
    fireEvent.pointerLeave(bar());
    act(() => vi.advanceTimersByTime(TOP_BAR_HIDE_DELAY_MS));
    expect(bar().dataset.visible).toBe('false');
  });

  it('is shown while pinned', () => {
    renderWithProviders(<TopMenuBar />);
    act(() => useUiStore.getState().toggleTopMenuPin());
    expect(bar().dataset.visible).toBe('true');
  });

  it('cycles the theme and names the next one in its tooltip', () => {
    renderWithProviders(<TopMenuBar />);
    const seen: string[] = [];
    for (let i = 0; i < 3; i++) {
      const button = screen.getByTestId('theme-button');
      seen.push(`${useThemeStore.getState().theme}:${button.getAttribute('aria-label')}`);
      fireEvent.click(button);
    }
    expect(seen).toEqual(['dark:Light', 'light:System', 'system:Dark']);
    expect(useThemeStore.getState().theme).toBe('dark');
  });

  it('switches the workflow with the pills, in the language in force', async () => {
    const { strings } = renderWithProviders(<TopMenuBar />);
    fireEvent.click(screen.getByRole('button', { name: 'Help' }));
    expect(useUiStore.getState().activeWorkflow).toBe('help');
    expect(screen.getByRole('button', { name: 'Help' }).getAttribute('aria-pressed')).toBe('true');
    await act(() => strings.changeLanguage('zh'));
    fireEvent.click(screen.getByRole('button', { name: '文件双向配对' }));
    expect(useUiStore.getState().activeWorkflow).toBe('pair-match');
  });

  it('collapses the switcher labels 90 ms after pointer and focus leave, and expands them on hover', () => {
    vi.useFakeTimers();
    renderWithProviders(<TopMenuBar />);
    const switcher = screen.getByTestId('workflow-switcher');
    expect(switcher.dataset.expanded).toBe('true');
    fireEvent.pointerEnter(switcher);
    fireEvent.pointerLeave(switcher);
    act(() => vi.advanceTimersByTime(LABEL_COLLAPSE_DELAY_MS - 1));
    expect(switcher.dataset.expanded).toBe('true');
    act(() => vi.advanceTimersByTime(1));
    expect(switcher.dataset.expanded).toBe('false');
    expect(screen.queryByText('Quick Select')).toBeNull();
    fireEvent.focus(screen.getByRole('button', { name: 'Quick Select' }));
    expect(switcher.dataset.expanded).toBe('true');
    // Leaving with the pointer while a pill has the focus keeps the labels.
    fireEvent.pointerLeave(switcher);
    act(() => vi.advanceTimersByTime(LABEL_COLLAPSE_DELAY_MS * 2));
    expect(switcher.dataset.expanded).toBe('true');
  });

  it('pins, opens the preferences and drives the window', () => {
    renderWithProviders(<TopMenuBar />);
    fireEvent.click(screen.getByTestId('pin-button'));
    expect(useUiStore.getState().topMenuPinned).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Preferences' }));
    expect(useUiStore.getState().preferencesOpen).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Minimize' }));
    fireEvent.click(screen.getByRole('button', { name: 'Maximize' }));
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(services.window.minimize).toHaveBeenCalledTimes(1);
    expect(services.window.toggleMaximize).toHaveBeenCalledTimes(1);
    expect(services.window.close).toHaveBeenCalledTimes(1);
  });

  it('moves the window from the bar and the strip but not from its controls', () => {
    renderWithProviders(<TopMenuBar />);
    fireEvent.mouseDown(bar(), { button: 0 });
    fireEvent.mouseDown(screen.getByTestId('top-trigger'), { button: 0 });
    fireEvent.mouseDown(bar(), { button: 2 });
    fireEvent.mouseDown(screen.getByTestId('workflow-switcher'), { button: 0 });
    fireEvent.mouseDown(screen.getByTestId('theme-button'), { button: 0 });
    expect(services.window.startDragging).toHaveBeenCalledTimes(2);
  });
});
