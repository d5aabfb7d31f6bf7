// The string table behind the lookup: English and Chinese columns, English
// fallback, the key itself when both lack it, values inserted by name and
// never escaped (they are plain text, not markup).
import { createInstance, type i18n as I18n } from 'i18next';
import { initReactI18next } from 'react-i18next';
import { en } from './en';
import { FALLBACK_LANGUAGE, LANGUAGES, type Language } from './languages';
import { zh } from './zh';

export type Strings = I18n;

/** A key of the string table. */
export type StringKey = keyof typeof en;

/** The table's columns by language. */
export const TABLE: Record<Language, Record<string, string>> = { en, zh };

/**
 * A ready string table in `language`. Keys are flat dotted names, some the
 * prefix of others, so neither dots nor colons split them.
 */
export function createStrings(
  language: Language = FALLBACK_LANGUAGE,
  columns: Record<Language, Record<string, string>> = TABLE,
): Strings {
  const strings = createInstance();
  void strings.use(initReactI18next).init({
    resources: Object.fromEntries(LANGUAGES.map((code) => [code, { translation: columns[code] }])),
    lng: language,
    fallbackLng: FALLBACK_LANGUAGE,
    supportedLngs: [...LANGUAGES],
    keySeparator: false,
    nsSeparator: false,
    interpolation: { escapeValue: false },
    returnNull: false,
    initAsync: false,
  });
  if (typeof document !== 'undefined') {
    applyDocumentLanguage(language);
    strings.on('languageChanged', (code: string) => applyDocumentLanguage(code));
  }
  return strings;
}

/** Sets the document's `lang` (the language code) and `dir` (always "ltr"). */
export function applyDocumentLanguage(language: string, root: HTMLElement = document.documentElement): void {
  root.setAttribute('lang', language);
  root.setAttribute('dir', 'ltr');
}

/**
 * Switches `table` to `language`; resolves once the change is applied, after
 * every view and the application menu have been told (they listen to the
 * table's "languageChanged").
 */
export async function changeLanguage(language: Language, table: Strings = strings): Promise<void> {
  await table.changeLanguage(language);
}

/** The string table the interface uses. */
export const strings = createStrings();
