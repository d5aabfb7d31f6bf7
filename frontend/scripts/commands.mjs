#!/usr/bin/env node
// Writes the page's typed command map, src/bridge/commandMap.ts, from the
// core's command declarations, core/bridge/commands.json (the core's command
// table is generated from the same file). Each declaration gives the name,
// the arguments in order (key, the core's decoding type, the page's type when
// it is narrower than the decoding type's, whether the page may leave the key
// out), the success value's type, the error value's type when it is not a
// text, and a note. Record types are imported from the src/records module
// that exports them.
//
//   node scripts/commands.mjs           (from frontend/) writes the map
//   node scripts/commands.mjs --check   exits 1 when the map is out of date
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
export const DECLARATIONS = resolve(root, '../core/bridge/commands.json');
export const MAP = join(root, 'src/bridge/commandMap.ts');
const RECORDS = join(root, 'src/records');

/** The page's type of each decoding type, and whether it takes null (only those may be left out). */
const DECODED = {
  Str: { page: 'string' },
  OptStr: { page: 'string | null', nullable: true },
  Path: { page: 'string' },
  Int: { page: 'number' },
  OptInt: { page: 'number | null', nullable: true },
  StrList: { page: 'readonly string[]' },
  OptStrList: { page: 'readonly string[] | null', nullable: true },
  PathList: { page: 'readonly string[]' },
  RatingPairs: { page: '[string, string][]' },
  StarPairs: { page: '[string, number][]' },
  AnyValue: { page: 'unknown', nullable: true },
  Preferences: { page: 'AppPreferences' },
  Binding: { page: 'ShortcutBinding' },
  Object: { page: 'Record<string, unknown>' },
};
const BUILT_IN_TYPES = new Set(['Record', 'Readonly', 'ReadonlyArray', 'Partial', 'NoArgs']);
const WIDTH = 120;

/** Which records module (`../records/<name>`) exports each type, from the modules' sources (name → text). */
export function recordExports(modules) {
  const owner = new Map();
  for (const [module, text] of Object.entries(modules).sort())
    for (const match of text.matchAll(/^export (?:type|interface|enum) (\w+)/gm))
      if (!owner.has(match[1])) owner.set(match[1], module);
  return owner;
}

function readRecords() {
  const modules = {};
  for (const file of readdirSync(RECORDS))
    if (/^[^.]+\.ts$/.test(file)) modules[file.replace(/\.ts$/, '')] = readFileSync(join(RECORDS, file), 'utf8');
  return recordExports(modules);
}

/** `text` as a doc comment at `indent`, on one line when it fits. */
function doc(text, indent) {
  const line = `${indent}/** ${text} */`;
  if (line.length <= WIDTH) return [line];
  const lines = [`${indent}/**`];
  let current = '';
  for (const word of text.split(/\s+/)) {
    if (current && `${indent} * ${current} ${word}`.length > WIDTH) {
      lines.push(`${indent} * ${current}`);
      current = word;
    } else current = current ? `${current} ${word}` : word;
  }
  lines.push(`${indent} * ${current}`, `${indent} */`);
  return lines;
}

/** The page's arguments type of one declaration: its fields, or NoArgs. */
function argumentFields(command) {
  return (command.args ?? []).map((arg) => {
    const decoded = DECODED[arg.type];
    if (!decoded) throw new Error(`${command.name}: the argument ${arg.key} has no decoding type ${arg.type}`);
    if (arg.optional && !decoded.nullable)
      throw new Error(`${command.name}: the argument ${arg.key} (${arg.type}) cannot be left out: the core takes no null for it`);
    return `${arg.key}${arg.optional ? '?' : ''}: ${arg.page ?? decoded.page}`;
  });
}

/** The entry of one command in the Commands interface. */
function entry(command) {
  if (command.error !== undefined && command.error !== 'RecoveryError')
    throw new Error(`${command.name}: the error value is a text (leave "error" out) or RecoveryError, not ${command.error}`);
  if (typeof command.answer !== 'string') throw new Error(`${command.name}: the declaration gives no answer type`);
  const fields = argumentFields(command);
  const failure = command.error ? [command.error] : [];
  const lines = command.doc ? doc(command.doc, '  ') : [];
  const args = fields.length ? `{ ${fields.join('; ')} }` : 'NoArgs';
  const single = `  ${command.name}: Command<${[args, command.answer, ...failure].join(', ')}>;`;
  if (single.length <= WIDTH) return [...lines, single];
  const multiArgs = fields.length ? ['    {', ...fields.map((field) => `      ${field};`), '    },'] : ['    NoArgs,'];
  const rest = [command.answer, ...failure].map((type, at, all) => `    ${type}${at < all.length - 1 ? ',' : ''}`);
  return [...lines, `  ${command.name}: Command<`, ...multiArgs, ...rest, '  >;'];
}

/** The import lines of the record types the declarations' types name. */
function imports(commands, owner) {
  const types = commands.flatMap((command) => [...argumentFields(command), command.answer, command.error ?? '']);
  const byModule = new Map();
  for (const name of new Set(types.join('\n').match(/\b[A-Z]\w*\b/g) ?? [])) {
    if (BUILT_IN_TYPES.has(name) || name === 'Command') continue;
    const module = owner.get(name);
    if (!module) throw new Error(`commands.json names the type ${name}, which no module of src/records exports`);
    byModule.set(module, [...(byModule.get(module) ?? []), name]);
  }
  return [...byModule.keys()].sort().map((module) => {
    const names = byModule.get(module).sort().join(', ');
    const line = `import type { ${names} } from '../records/${module}';`;
    if (line.length <= WIDTH) return line;
    return `import type {\n${byModule.get(module).map((name) => `  ${name},\n`).join('')}} from '../records/${module}';`;
  });
}

/** The text of commandMap.ts for the declarations (commands.json's array) and the records' exports. */
export function commandMapSource(commands, owner) {
  const names = new Set();
  for (const command of commands) {
    if (!/^[a-z][a-z0-9_]*$/.test(command.name ?? '')) throw new Error(`A command is named ${JSON.stringify(command.name)}: snake_case names only`);
    if (names.has(command.name)) throw new Error(`${command.name} is declared twice`);
    names.add(command.name);
  }
  const entries = commands.flatMap(entry);
  return [
    '// Generated by scripts/commands.mjs from core/bridge/commands.json, where',
    '// every command is declared once: edit that file, then run `npm run commands`.',
    ...imports(commands, owner),
    '',
    '/** The arguments of a command that takes none. */',
    'export type NoArgs = Record<string, never>;',
    '',
    '/** One command: the arguments object, the success value and the error value it rejects with. */',
    'export interface Command<Args, Answer, Failure = string> {',
    '  args: Args;',
    '  answer: Answer;',
    '  error: Failure;',
    '}',
    '',
    '/** Every command of the back end, in the order of its declarations. */',
    'export interface Commands {',
    ...entries,
    '}',
    '',
  ].join('\n');
}

/** The map the declarations on disk give. */
export function currentMapSource() {
  return commandMapSource(JSON.parse(readFileSync(DECLARATIONS, 'utf8')), readRecords());
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const source = currentMapSource();
  // Written only when it changes, so the builds that depend on it stay done.
  const current = readFileSync(MAP, { encoding: 'utf8', flag: 'a+' });
  if (current === source) process.exit(0);
  if (process.argv[2] === '--check') {
    console.error('src/bridge/commandMap.ts is out of date: run `npm run commands`');
    process.exit(1);
  }
  writeFileSync(MAP, source);
}
