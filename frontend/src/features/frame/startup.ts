// The start-up sequence of the front end, run once the root is drawn:
// preferences → language → application menu; removal of old recovery
// files; the update check five seconds later. Each branch fails on its own
// without stopping the others.
import type { QueryClient } from '@tanstack/react-query';
import type { Invoke, ShellServices } from '../../bridge';
import { STARTUP_UPDATE_DELAY_MS } from '../../config/app';
import { resolveLanguage } from '../../i18n/languages';
import { changeLanguage, type Strings } from '../../i18n/setup';
import { PREFERENCES_KEY, type AppPreferences } from '../../queries/preferences';
import { isTheme, useThemeStore } from '../../stores/theme';
import { installMenu } from './menu';
import { checkForUpdatesAtStartup } from './updates';

export interface StartupContext {
  invoke: Invoke;
  /** The desktop services, asked at each use: the shell may provide them after the page started. */
  services: () => ShellServices;
  strings: Strings;
  queryClient: QueryClient;
}

/**
 * Starts the front end's background work; the returned function stops what
 * is still to come (the menu subscription, the pending update check).
 */
export function startFrontEnd({ invoke, services, strings, queryClient }: StartupContext): () => void {
  let stopped = false;
  let stopMenu: (() => void) | null = null;

  void (async () => {
    let preferences: AppPreferences | null = null;
    try {
      preferences = await invoke('load_preferences');
      queryClient.setQueryData(PREFERENCES_KEY, preferences);
    } catch (error) {
      console.error('Cannot load the preferences:', error);
    }
    if (stopped) return;
    // The saved theme replaces the stored one once per start.
    if (preferences && isTheme(preferences.theme)) useThemeStore.getState().adoptSavedTheme(preferences.theme);
    try {
      const language = await resolveLanguage(preferences?.language ?? null, () => services().os.locale());
      await changeLanguage(language, strings);
    } catch (error) {
      console.error('Cannot set the language:', error);
    }
    if (stopped) return;
    stopMenu = installMenu(services(), strings);
  })();

  invoke('cleanup_old_recovery_files').catch((error: unknown) =>
    console.error('Cannot remove old recovery files:', error),
  );

  const updateTimer = setTimeout(() => void checkForUpdatesAtStartup(services()), STARTUP_UPDATE_DELAY_MS);

  return () => {
    stopped = true;
    clearTimeout(updateTimer);
    stopMenu?.();
  };
}
