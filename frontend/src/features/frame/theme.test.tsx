import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { nextTheme, readStoredTheme, THEME_STORAGE_KEY, useThemeStore, type Theme } from '../../stores/theme';
import { fakeColourScheme, type FakeColourScheme } from '../../testing/matchMedia';
import { lookOf, useAppliedTheme } from './theme';

const rootClasses = () => [...document.documentElement.classList].sort();

let scheme: FakeColourScheme | null = null;
afterEach(() => {
  scheme?.restore();
  scheme = null;
  useThemeStore.setState({ theme: 'system' });
});

describe('the theme setting', () => {
  it.each([
    ['nothing stored', null, 'system'],
    ['a stored theme', 'light', 'light'],
    ['an unknown value', 'sepia', 'system'],
  ])('reads %s as %s', (_, stored, expected) => {
    if (stored !== null) localStorage.setItem(THEME_STORAGE_KEY, stored);
    expect(readStoredTheme()).toBe(expected);
  });

  it('falls back to "system" when the storage cannot be read', () => {
    const broken = {
      getItem: () => {
        throw new Error('denied');
      },
    };
    expect(readStoredTheme(broken)).toBe('system');
  });

  it('stores what is set under "ui-theme"', () => {
    useThemeStore.getState().setTheme('dark');
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe('dark');
  });

  it('cycles dark → light → system → dark', () => {
    const seen: Theme[] = ['dark'];
    for (let i = 0; i < 3; i++) seen.push(nextTheme(seen.at(-1)!));
    expect(seen).toEqual(['dark', 'light', 'system', 'dark']);
  });
});

describe('applying the theme', () => {
  it.each<[Theme, boolean, string]>([
    ['light', true, 'light'],
    ['dark', false, 'dark'],
    ['system', true, 'dark'],
    ['system', false, 'light'],
  ])('%s with a system that prefers dark: %s → %s', (theme, prefersDark, look) => {
    expect(lookOf(theme, prefersDark)).toBe(look);
  });

  it('puts exactly one look class on the document root and swaps it on a change', () => {
    scheme = fakeColourScheme(false);
    document.documentElement.classList.add('dark', 'light');
    useThemeStore.setState({ theme: 'dark' });
    renderHook(() => useAppliedTheme());
    expect(rootClasses()).toEqual(['dark']);
    act(() => useThemeStore.getState().setTheme('light'));
    expect(rootClasses()).toEqual(['light']);
  });

  it('follows the system colour scheme and its changes while the theme is "system" only', () => {
    scheme = fakeColourScheme(true);
    useThemeStore.setState({ theme: 'system' });
    const { result } = renderHook(() => useAppliedTheme());
    expect(result.current).toBe('dark');
    act(() => scheme!.set(false));
    expect(rootClasses()).toEqual(['light']);
    act(() => useThemeStore.getState().setTheme('dark'));
    act(() => scheme!.set(true));
    act(() => scheme!.set(false));
    expect(rootClasses()).toEqual(['dark']);
  });
});
