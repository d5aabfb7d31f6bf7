// The buttons on the right of the top menu bar: theme, pin, preferences and
// the window buttons (the task center has its own file).
import { Minus, Moon, Pin, PinOff, Settings, Square, Sun, X } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import type { StringKey } from '../../i18n/setup';
import { services } from '../../bridge';
import { IconButton } from '../../components/IconButton';
import { Tip } from '../../components/Tip';
import { nextTheme, useThemeStore, type Theme } from '../../stores/theme';
import { useUiStore } from '../../stores/ui';
import { useSavePreferences } from '../preferences/useSavePreferences';

const THEME_NAME_KEY: Record<Theme, StringKey> = {
  light: 'preferences.appearance.theme.light',
  dark: 'preferences.appearance.theme.dark',
  system: 'preferences.appearance.theme.system',
};

/**
 * Cycles dark → light → system and saves the choice in the preferences as
 * the dialog does (without its success toast: the button is clicked in
 * passing); the tooltip names the theme it switches to.
 */
export function ThemeButton() {
  const { t } = useTranslation();
  const theme = useThemeStore((state) => state.theme);
  const setTheme = useThemeStore((state) => state.setTheme);
  const { save } = useSavePreferences();
  const next = nextTheme(theme);
  const choose = () => {
    setTheme(next);
    save({ theme: next }, { quiet: true });
  };
  return (
    <Tip label={t(THEME_NAME_KEY[next])}>
      <IconButton data-testid="theme-button" data-theme={theme} onClick={choose}>
        {theme === 'dark' ? <Moon className="h-4 w-4" aria-hidden /> : <Sun className="h-4 w-4" aria-hidden />}
      </IconButton>
    </Tip>
  );
}

export function PinButton() {
  const { t } = useTranslation();
  const pinned = useUiStore((state) => state.topMenuPinned);
  const toggle = useUiStore((state) => state.toggleTopMenuPin);
  return (
    <Tip label={t('layout.pinTopMenu')}>
      <IconButton data-testid="pin-button" aria-pressed={pinned} active={pinned} onClick={toggle}>
        {pinned ? <PinOff className="h-4 w-4" aria-hidden /> : <Pin className="h-4 w-4" aria-hidden />}
      </IconButton>
    </Tip>
  );
}

export function PreferencesButton() {
  const { t } = useTranslation();
  const open = useUiStore((state) => state.setPreferencesOpen);
  return (
    <Tip label={t('preferences.title')}>
      <IconButton onClick={() => open(true)}>
        <Settings className="h-4 w-4" aria-hidden />
      </IconButton>
    </Tip>
  );
}

function logFailure(what: string) {
  return (error: unknown) => console.error(`Cannot ${what} the window:`, error);
}

/** Minimise, maximise and close, with fixed English tooltips. */
export function WindowButtons() {
  return (
    <div className="ml-1 flex items-center gap-0.5">
      <Tip label="Minimize">
        <IconButton onClick={() => services().window.minimize().catch(logFailure('minimise'))}>
          <Minus className="h-4 w-4" aria-hidden />
        </IconButton>
      </Tip>
      <Tip label="Maximize">
        <IconButton onClick={() => services().window.toggleMaximize().catch(logFailure('maximise'))}>
          <Square className="h-3.5 w-3.5" aria-hidden />
        </IconButton>
      </Tip>
      <Tip label="Close">
        <IconButton
          className="hover:!bg-reject hover:!text-white"
          onClick={() => services().window.close().catch(logFailure('close'))}
        >
          <X className="h-4 w-4" aria-hidden />
        </IconButton>
      </Tip>
    </div>
  );
}
