// The interface languages and how the start-up language is chosen.

/** The available languages, in the order the preferences dialog offers them. */
export const LANGUAGES = ['en', 'zh'] as const;
export type Language = (typeof LANGUAGES)[number];

/** The start language and the fallback for every lookup. */
export const FALLBACK_LANGUAGE: Language = 'en';

/** True when `code` names an available language. */
export function isLanguage(code: unknown): code is Language {
  return typeof code === 'string' && (LANGUAGES as readonly string[]).includes(code);
}

/** The language of a BCP 47 tag: its part before the first "-", lower case, when available ("zh-TW" → "zh"). */
export function languageOfLocale(locale: string | null | undefined): Language | null {
  if (typeof locale !== 'string') return null;
  const language = (locale.split('-')[0] ?? '').toLowerCase();
  return isLanguage(language) ? language : null;
}

/**
 * The language to show: a saved language when available (one that is not
 * falls back to English); with none saved, the operating system's locale
 * when its language is available; English otherwise and after any failure
 * to read the locale.
 */
export async function resolveLanguage(
  saved: string | null | undefined,
  readLocale: () => Promise<string | null>,
): Promise<Language> {
  if (saved !== null && saved !== undefined) return isLanguage(saved) ? saved : FALLBACK_LANGUAGE;
  try {
    return languageOfLocale(await readLocale()) ?? FALLBACK_LANGUAGE;
  } catch {
    return FALLBACK_LANGUAGE;
  }
}
