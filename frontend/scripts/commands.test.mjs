import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { commandMapSource, currentMapSource, MAP, recordExports } from './commands.mjs';

const owner = recordExports({
  library: 'export interface PhotoAsset {}\nexport type RatingTag = string;',
  settings: 'export interface RecoveryError {}',
});

describe('the command map', () => {
  it('is what commands.json gives (run `npm run commands` after changing it)', () => {
    expect(readFileSync(MAP, 'utf8')).toBe(currentMapSource());
  });

  it('writes each declaration with its arguments in order, left-out keys and record imports', () => {
    const source = commandMapSource(
      [
        { name: 'list_things', answer: 'PhotoAsset[]', doc: 'Every thing.' },
        {
          name: 'rate_thing',
          args: [
            { key: 'assetId', type: 'Str' },
            { key: 'ratingTag', type: 'Str', page: 'RatingTag' },
            { key: 'note', type: 'OptStr', optional: true },
          ],
          answer: 'null',
          error: 'RecoveryError',
        },
      ],
      owner,
    );
    expect(source).toContain("import type { PhotoAsset, RatingTag } from '../records/library';");
    expect(source).toContain("import type { RecoveryError } from '../records/settings';");
    expect(source).toContain('  /** Every thing. */\n  list_things: Command<NoArgs, PhotoAsset[]>;');
    expect(source).toContain(
      '  rate_thing: Command<{ assetId: string; ratingTag: RatingTag; note?: string | null }, null, RecoveryError>;',
    );
  });

  const faults = [
    { name: 'an unknown decoding type', commands: [{ name: 'a', args: [{ key: 'k', type: 'Text' }], answer: 'null' }], error: 'no decoding type Text' },
    {
      name: 'a key left out that the core cannot take as null',
      commands: [{ name: 'a', args: [{ key: 'k', type: 'Int', optional: true }], answer: 'null' }],
      error: 'cannot be left out',
    },
    { name: 'an error value of another type', commands: [{ name: 'a', answer: 'null', error: 'Failure' }], error: 'RecoveryError, not Failure' },
    { name: 'a type no record module exports', commands: [{ name: 'a', answer: 'Mystery' }], error: 'the type Mystery' },
    { name: 'a missing answer', commands: [{ name: 'a' }], error: 'no answer type' },
    { name: 'a name declared twice', commands: [{ name: 'a', answer: 'null' }, { name: 'a', answer: 'null' }], error: 'a is declared twice' },
    { name: 'a name that is not snake_case', commands: [{ name: 'listThings', answer: 'null' }], error: 'snake_case' },
  ];
  it.each(faults)('refuses $name', ({ commands, error }) => {
    expect(() => commandMapSource(commands, owner)).toThrow(error);
  });
});
