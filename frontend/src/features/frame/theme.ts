// Applying the theme: the document root carries exactly one of the classes
// "light" and "dark"; "system" follows the operating system's colour
// scheme and its changes.
import { useEffect, useLayoutEffect, useState } from 'react';
import { useThemeStore, type Look, type Theme } from '../../stores/theme';

const DARK_QUERY = '(prefers-color-scheme: dark)';

/** The look of `theme` when the system prefers dark (or not). */
export function lookOf(theme: Theme, systemPrefersDark: boolean): Look {
  if (theme === 'system') return systemPrefersDark ? 'dark' : 'light';
  return theme;
}

/** Puts `look` on the document root, removing the other class. */
export function applyLook(look: Look, root: HTMLElement = document.documentElement): void {
  root.classList.remove('light', 'dark');
  root.classList.add(look);
}

function darkQuery(): MediaQueryList | null {
  return typeof window.matchMedia === 'function' ? window.matchMedia(DARK_QUERY) : null;
}

/** Whether the operating system prefers dark, following its changes. */
export function useSystemPrefersDark(): boolean {
  const [prefersDark, setPrefersDark] = useState(() => darkQuery()?.matches ?? false);
  useEffect(() => {
    const query = darkQuery();
    if (!query) return;
    const onChange = () => setPrefersDark(query.matches);
    onChange();
    query.addEventListener('change', onChange);
    return () => query.removeEventListener('change', onChange);
  }, []);
  return prefersDark;
}

/** Keeps the document root on the look of the theme in force; returns that look. */
export function useAppliedTheme(): Look {
  const theme = useThemeStore((state) => state.theme);
  const look = lookOf(theme, useSystemPrefersDark());
  useLayoutEffect(() => applyLook(look), [look]);
  return look;
}
