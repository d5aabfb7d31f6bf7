import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, describe, expect, it } from 'vitest';

const script = join(dirname(fileURLToPath(import.meta.url)), 'import-cycles.mjs');
let folder = '';

/** Runs the check on a source folder holding `files` (path → text). */
function check(files) {
  folder = mkdtempSync(join(tmpdir(), 'import-cycles-'));
  for (const [path, text] of Object.entries(files)) {
    mkdirSync(dirname(join(folder, path)), { recursive: true });
    writeFileSync(join(folder, path), text);
  }
  const run = spawnSync(process.execPath, [script, folder], { encoding: 'utf8' });
  return { code: run.status, output: run.stdout + run.stderr };
}

afterEach(() => rmSync(folder, { recursive: true, force: true }));

describe('the import cycle check', () => {
  const cases = [
    {
      name: 'folders that import downward only',
      files: { 'lib/a.ts': 'export const a = 1;', 'stores/s.ts': "import { a } from '../lib/a';\nexport const s = a;" },
      code: 0,
    },
    {
      name: 'two folders that import each other through different files',
      files: {
        'lib/a.ts': "import { s } from '../stores/s';\nexport const a = s;",
        'lib/b.ts': 'export const b = 1;',
        'stores/s.ts': "import { b } from '../lib/b';\nexport const s = b;",
      },
      code: 1,
      shows: 'lib <-> stores',
    },
    {
      name: 'a cycle between feature folders through a type-only import',
      files: {
        'features/one/a.ts': "import type { B } from '../two/b';\nexport type A = B;",
        'features/two/b.ts': 'export type B = number;',
        'features/two/c.ts': "import type { A } from '../one/a';\nexport type C = A;",
      },
      code: 1,
      shows: 'features/one <-> features/two',
    },
    {
      name: 'two files that import each other',
      files: { 'lib/a.ts': "import { b } from './b';\nexport const a = 1;", 'lib/b.ts': "import { a } from './a';\nexport const b = a;" },
      code: 1,
      shows: 'lib/a.ts <-> lib/b.ts',
    },
    {
      name: 'a test and a test helper that import upward',
      files: {
        'lib/a.ts': 'export const a = 1;',
        'lib/a.test.ts': "import { s } from '../stores/s';\nexport const t = s;",
        'lib/testing.ts': "import { s } from '../stores/s';\nexport const h = s;",
        'stores/s.ts': "import { a } from '../lib/a';\nexport const s = a;",
      },
      code: 0,
    },
  ];
  it.each(cases)('$name', ({ files, code, shows }) => {
    const result = check(files);
    expect(result.code, result.output).toBe(code);
    if (shows) expect(result.output).toContain(shows);
  });
});
