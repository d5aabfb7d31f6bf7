// Language and theme.
import { useTranslation } from 'react-i18next';
import { services } from '../../bridge';
import { toast } from '../../components/toast';
import { LANGUAGES, isLanguage, languageOfLocale, FALLBACK_LANGUAGE, type Language } from '../../i18n/languages';
import { changeLanguage } from '../../i18n/setup';
import type { StringKey } from '../../i18n/setup';
import { usePreferences } from '../../queries/preferences';
import { THEMES, isTheme, useThemeStore, type Theme } from '../../stores/theme';
import { Block, Field, SELECT_CLASS } from './Field';
import { useSavePreferences } from './useSavePreferences';

const THEME_LABEL: Record<Theme, StringKey> = {
  light: 'preferences.appearance.theme.light',
  dark: 'preferences.appearance.theme.dark',
  system: 'preferences.appearance.theme.system',
};
const LANGUAGE_LABEL: Record<Language, StringKey> = {
  en: 'preferences.appearance.language.en',
  zh: 'preferences.appearance.language.zh',
};

async function systemLanguage(): Promise<Language> {
  try {
    return languageOfLocale(await services().os.locale()) ?? FALLBACK_LANGUAGE;
  } catch {
    return FALLBACK_LANGUAGE;
  }
}

export function AppearanceSection() {
  const { t, i18n } = useTranslation();
  const preferences = usePreferences().data;
  const { save, saving } = useSavePreferences();
  const setTheme = useThemeStore((state) => state.setTheme);

  const chooseLanguage = async (value: string) => {
    const language = value === 'system' ? await systemLanguage() : value;
    if (!isLanguage(language)) return;
    try {
      await changeLanguage(language, i18n);
    } catch (error) {
      console.error('Cannot switch the language:', error);
      toast.error(t('toast.error.generic'));
      return;
    }
    save({ language: value === 'system' ? null : language });
  };

  const chooseTheme = (value: string) => {
    if (!isTheme(value)) return;
    setTheme(value);
    save({ theme: value });
  };

  const theme = preferences && isTheme(preferences.theme) ? preferences.theme : '';
  return (
    <div>
      <Block title={t('preferences.appearance.language')}>
        <Field
          label={t('preferences.appearance.language')}
          description={t('preferences.appearance.languageDescription')}
          htmlFor="preferences-language"
        >
          <select
            id="preferences-language"
            className={SELECT_CLASS}
            disabled={saving}
            value={preferences?.language ?? 'system'}
            onChange={(event) => void chooseLanguage(event.target.value)}
          >
            <option value="system">{t('preferences.appearance.language.system')}</option>
            {LANGUAGES.map((code) => (
              <option key={code} value={code}>
                {t(LANGUAGE_LABEL[code])}
              </option>
            ))}
          </select>
        </Field>
      </Block>
      <Block title={t('preferences.appearance.theme')}>
        <Field
          label={t('preferences.appearance.colorTheme')}
          description={t('preferences.appearance.colorThemeDescription')}
          htmlFor="preferences-theme"
        >
          <select
            id="preferences-theme"
            className={SELECT_CLASS}
            disabled={saving}
            value={theme}
            onChange={(event) => chooseTheme(event.target.value)}
          >
            <option value="" disabled hidden>
              {t('preferences.appearance.selectTheme')}
            </option>
            {THEMES.map((code) => (
              <option key={code} value={code}>
                {t(THEME_LABEL[code])}
              </option>
            ))}
          </select>
        </Field>
      </Block>
    </div>
  );
}
