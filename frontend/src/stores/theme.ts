// The theme setting: "light", "dark" or "system", kept in the web view's
// local storage under "ui-theme". The document root carries the class of
// the look in force (see features/frame/theme.ts).
import { create } from 'zustand';

export const THEMES = ['light', 'dark', 'system'] as const;
export type Theme = (typeof THEMES)[number];
export type Look = 'light' | 'dark';

/** The local-storage key of the theme setting. */
export const THEME_STORAGE_KEY = 'ui-theme';

/** True when `value` is a theme setting. */
export function isTheme(value: unknown): value is Theme {
  return typeof value === 'string' && (THEMES as readonly string[]).includes(value);
}

/** The stored theme, or "system" when none (or nothing readable) is stored. */
export function readStoredTheme(storage: Pick<Storage, 'getItem'> | undefined = safeLocalStorage()): Theme {
  try {
    const value = storage?.getItem(THEME_STORAGE_KEY);
    return isTheme(value) ? value : 'system';
  } catch {
    return 'system';
  }
}

function safeLocalStorage(): Storage | undefined {
  try {
    return globalThis.localStorage;
  } catch {
    return undefined;
  }
}

function storeTheme(theme: Theme): void {
  try {
    safeLocalStorage()?.setItem(THEME_STORAGE_KEY, theme);
  } catch (error) {
    console.error('Cannot store the theme:', error);
  }
}

export interface ThemeState {
  theme: Theme;
  /** Stores `theme` under "ui-theme" and makes it the setting in force. */
  setTheme(theme: Theme): void;
  /**
   * Makes the saved preference `theme` the setting in force without storing
   * it: "ui-theme" keeps what the user last chose in the window.
   */
  adoptSavedTheme(theme: Theme): void;
}

export const useThemeStore = create<ThemeState>()((set) => ({
  theme: readStoredTheme(),
  setTheme: (theme) => {
    storeTheme(theme);
    set({ theme });
  },
  adoptSavedTheme: (theme) => set({ theme }),
}));

/** The theme the top bar's button switches to: dark → light → system → dark. */
export function nextTheme(theme: Theme): Theme {
  return theme === 'dark' ? 'light' : theme === 'light' ? 'system' : 'dark';
}
