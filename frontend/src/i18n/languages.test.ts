import { describe, expect, it, vi } from 'vitest';
import { resolveLanguage } from './languages';

const locale = (tag: string | null) => () => Promise.resolve(tag);
const unreadable = () => Promise.reject(new Error('no locale'));

describe('resolveLanguage', () => {
  it.each([
    ['a saved available language', 'zh', locale('en-US'), 'zh'],
    ['a saved language that is not available', 'fr', locale('zh-CN'), 'en'],
    ['no saved language, Chinese (Taiwan) system', null, locale('zh-TW'), 'zh'],
    ['no saved language, Chinese in upper case', null, locale('ZH-Hans-CN'), 'zh'],
    ['no saved language, a bare language tag', undefined, locale('zh'), 'zh'],
    ['no saved language, French system', null, locale('fr-FR'), 'en'],
    ['no saved language, no system locale', null, locale(null), 'en'],
    ['no saved language, empty locale', null, locale(''), 'en'],
    ['no saved language, unreadable locale', null, unreadable, 'en'],
  ])('%s → %s', async (_, saved, readLocale, expected) => {
    await expect(resolveLanguage(saved, readLocale)).resolves.toBe(expected);
  });

  it('does not ask for the locale when a language is saved', async () => {
    const readLocale = vi.fn(locale('zh-CN'));
    await resolveLanguage('en', readLocale);
    expect(readLocale).not.toHaveBeenCalled();
  });
});
