import { describe, expect, it } from 'vitest';
import { createStrings } from '../../../i18n/setup';
import { scanSummary } from './scanSummary';

const scan = (fields: Partial<Parameters<typeof scanSummary>[0]>) => ({
  folder_id: 'f1',
  total_count: 0,
  raw_count: 0,
  jpeg_count: 0,
  missing_count: 0,
  unreadable_count: 0,
  skipped_unreadable_names: 0,
  skipped_unsupported: 0,
  ...fields,
});

describe('the scan toast says what changed', () => {
  const en = createStrings('en').t;
  it.each([
    ['a first scan', { total_count: 120, added_count: 120 }, '120 files'],
    ['a first scan with unreadable files', { total_count: 5, added_count: 5, unreadable_count: 1 }, '5 files · 1 unreadable'],
    ['a rescan with new files', { total_count: 123, added_count: 3 }, '123 files · 3 added'],
    [
      'a rescan that found files gone and unreadable',
      { total_count: 120, added_count: 1, missing_count: 2, unreadable_count: 1 },
      '120 files · 1 added · 2 missing · 1 unreadable',
    ],
    ['a rescan with only missing files', { total_count: 120, added_count: 0, missing_count: 2 }, '120 files · 2 missing'],
    ['a rescan that changed nothing', { total_count: 120, added_count: 0 }, '120 files · no changes'],
    ['a core that does not count additions', { total_count: 7 }, '7 files'],
  ])('%s', (_, fields, text) => {
    expect(scanSummary(scan(fields), en)).toBe(text);
  });

  it('in Chinese too', () => {
    expect(scanSummary(scan({ total_count: 9, added_count: 2, missing_count: 1 }), createStrings('zh').t)).toBe(
      '9 个文件 · 新增 2 个 · 缺失 1 个',
    );
  });
});
