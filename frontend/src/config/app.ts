// Fixed facts about the application and the values a build may set through
// Vite's environment (VITE_LOUPEWISE_*), such as the About credit and the
// contact links of the help view.

export const PRODUCT_NAME = 'Loupewise';
/** Set by the Vite config from the version in the top CMakeLists.txt. */
declare const __LOUPEWISE_VERSION__: string;

export const APP_VERSION = __LOUPEWISE_VERSION__;

const env = import.meta.env as Record<string, string | undefined>;

function setting(name: string, fallback: string): string {
  const value = env[name];
  return value && value.trim() !== '' ? value : fallback;
}

/** The one-line credit of the About alert. */
export const ABOUT_CREDIT = setting('VITE_LOUPEWISE_CREDIT', 'Made for photographers who cull fast.');

/** Where the contact cards of the help view lead. */
export const CONTACT_LINKS = {
  suggestions: setting('VITE_LOUPEWISE_CONTACT_EMAIL', 'mailto:feedback@loupewise.app'),
  website: setting('VITE_LOUPEWISE_WEBSITE', 'https://loupewise.app'),
  chatGroup: setting('VITE_LOUPEWISE_CHAT_GROUP', 'https://loupewise.app/community'),
} as const;

/** Milliseconds after start-up before the update check runs. */
export const STARTUP_UPDATE_DELAY_MS = 5000;
