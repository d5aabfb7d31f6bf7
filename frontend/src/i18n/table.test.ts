import { describe, expect, it } from 'vitest';
import { en } from './en';
import { createStrings, TABLE } from './setup';
import { zh } from './zh';

/** The text of every source file of the front end but the tests, by path. */
const SOURCES = import.meta.glob<string>(['../**/*.{ts,tsx}', '!../**/*.test.{ts,tsx}'], {
  query: '?raw',
  import: 'default',
  eager: true,
});

/** Every key the code looks up by a literal: t('…'), t("…") and t(`…`) without insertions. */
function keysUsedInCode(): Map<string, string> {
  const used = new Map<string, string>();
  const lookup = /\bt\(\s*(['"`])([^'"`$]+)\1/g;
  for (const [file, text] of Object.entries(SOURCES)) {
    for (const match of text.matchAll(lookup)) used.set(match[2]!, file);
  }
  return used;
}

describe('the string table', () => {
  it('has the same keys in both columns', () => {
    expect(Object.keys(zh).sort()).toEqual(Object.keys(en).sort());
  });

  it('has a text for every key in both columns, with the same values to insert', () => {
    const inserted = (text: string) => [...text.matchAll(/\{\{(\w+)\}\}/g)].map((m) => m[1]).sort();
    for (const [key, english] of Object.entries(en)) {
      const chinese = zh[key as keyof typeof en];
      expect(chinese.trim(), key).not.toBe('');
      expect(inserted(chinese), key).toEqual(inserted(english));
    }
  });

  it('holds every key the code looks up', () => {
    const used = keysUsedInCode();
    expect(used.size).toBeGreaterThan(0);
    // A key looked up with a count may exist only in its plural forms.
    const held = (key: string) => key in en || `${key}_other` in en;
    const missing = [...used].filter(([key]) => !held(key)).map(([key, file]) => `${key} (${file})`);
    expect(missing).toEqual([]);
  });
});

describe('lookup', () => {
  it.each([
    ['en', 'workflow.pairing', {}, 'Pairing'],
    ['zh', 'workflow.pairing', {}, '文件双向配对'],
    ['en', 'folder.globalProgressDone', { done: 3, total: 5 }, '3 / 5 Done'],
    ['en', 'menu.about', { appName: 'Loupewise' }, 'About Loupewise'],
    ['zh', 'menu.about', { appName: 'Loupewise' }, '关于 Loupewise'],
    // A key that is the prefix of another is a key of its own.
    ['en', 'preferences.appearance', {}, 'Appearance & Language'],
    ['en', 'preferences.appearance.theme', {}, 'Theme'],
    // Inserted values are plain text, never escaped.
    ['en', 'folder.removeConfirm', { name: 'A & B <raw>' }, 'Remove "A & B <raw>" from the library? Photos on disk will not be deleted.'],
    // Plural forms follow the count and the language's rules.
    ['en', 'folder.skippedUnreadableNames', { count: 1 }, '1 file with an unreadable name was skipped'],
    ['en', 'folder.skippedUnreadableNames', { count: 2 }, '2 files with unreadable names were skipped'],
    ['zh', 'folder.skippedUnreadableNames', { count: 1 }, '已跳过 1 个名称无法读取的文件'],
    ['en', 'preferences.xmpStars', { count: 1 }, '1 star'],
    ['en', 'preferences.xmpStars', { count: 5 }, '5 stars'],
    ['zh', 'preferences.xmpStars', { count: 1 }, '1 星'],
    ['en', 'toast.success.exportComplete', { count: 1 }, 'Export complete: 1 file'],
    ['en', 'pairing.copySummary', { count: 1 }, '1 matched file was written to the output folder'],
    ['en', 'count.projects', { count: 1 }, '1 project'],
    ['zh', 'count.photos', { count: 3 }, '3 张照片'],
    ['en', 'no.such.key', {}, 'no.such.key'],
    ['zh', 'no.such.key', {}, 'no.such.key'],
  ] as const)('%s: %s', (language, key, values, text) => {
    expect(createStrings(language).t(key, values)).toBe(text);
  });

  it('shows the English text for a key the Chinese column lacks', () => {
    const { ['task.title']: _, ...partialChinese } = TABLE.zh;
    const strings = createStrings('zh', { en: TABLE.en, zh: partialChinese });
    expect(strings.t('task.title')).toBe('Task Center');
    expect(strings.t('task.recent')).toBe('最近');
  });

  it('follows a language change and sets the document language and direction', async () => {
    const strings = createStrings('en');
    await strings.changeLanguage('zh');
    expect(strings.t('rating.keep')).toBe('保留');
    expect(document.documentElement.getAttribute('lang')).toBe('zh');
    expect(document.documentElement.getAttribute('dir')).toBe('ltr');
  });
});
