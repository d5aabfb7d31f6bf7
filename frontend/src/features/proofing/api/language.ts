// The language the service is asked to answer in, and that client links use.
import { strings } from '../../../i18n/setup';

export type LinkLanguage = 'zh' | 'en';

/** "zh" when `language` (the interface language by default) starts with "zh", else "en". */
export function linkLanguage(language: string = strings.language ?? ''): LinkLanguage {
  return language.toLowerCase().startsWith('zh') ? 'zh' : 'en';
}
