#!/usr/bin/env node
// Lists the import cycles of the page's sources: between files, and between
// folders (a feature folder such as src/features/culling, or a top folder
// such as src/bridge). Type-only imports count: they tie the code together
// as much as the others. Tests and their helpers may import from anywhere,
// so the folder cycles leave them out. Exits 1 when there is any cycle: a
// piece two folders share belongs in a folder below both.
//
//   node scripts/import-cycles.mjs [SRC]      (from frontend/; SRC defaults to src)
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import ts from 'typescript';

const root = resolve(dirname(new URL(import.meta.url).pathname), '..');
const src = resolve(process.argv[2] ?? join(root, 'src'));
const options = { module: ts.ModuleKind.ESNext, moduleResolution: ts.ModuleResolutionKind.Bundler, jsx: ts.JsxEmit.ReactJSX };

function sourceFiles(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(entry.name) && !/\.d\.ts$/.test(entry.name) ? [path] : [];
  });
}

/** The files of src that `file` imports. */
function importsOf(file) {
  const { importedFiles } = ts.preProcessFile(readFileSync(file, 'utf8'), true, true);
  return importedFiles.flatMap(({ fileName }) => {
    const resolved = ts.resolveModuleName(fileName, file, options, ts.sys).resolvedModule?.resolvedFileName;
    return resolved && resolved.startsWith(src) && !resolved.includes('node_modules') ? [resolved] : [];
  });
}

/** The strongly connected parts of `graph` with more than one node (Tarjan). */
function cycles(graph) {
  let index = 0;
  const found = [];
  const stack = [];
  const state = new Map();
  function visit(node) {
    const own = { index, low: index, onStack: true };
    index += 1;
    state.set(node, own);
    stack.push(node);
    for (const next of graph.get(node) ?? []) {
      const seen = state.get(next);
      if (!seen) own.low = Math.min(own.low, visit(next).low);
      else if (seen.onStack) own.low = Math.min(own.low, seen.index);
    }
    if (own.low === own.index) {
      const part = [];
      let member;
      do {
        member = stack.pop();
        state.get(member).onStack = false;
        part.push(member);
      } while (member !== node);
      if (part.length > 1) found.push(part.sort());
    }
    return own;
  }
  for (const node of graph.keys()) if (!state.has(node)) visit(node);
  return found;
}

/** src/features/x/… → features/x; src/x/… → x; a file at src's top stays itself. */
function folderOf(file) {
  const parts = relative(src, file).split('/');
  if (parts.length === 1) return parts[0];
  return parts[0] === 'features' ? `features/${parts[1]}` : parts[0];
}

const files = new Map(sourceFiles(src).map((file) => [file, importsOf(file)]));
/** A test, or a helper that only tests use. */
const forTests = (file) => /\.test\.tsx?$|(^|\/)testing(\.tsx?|\/)/.test(relative(src, file));
const folders = new Map();
/** One file import behind each folder edge ("a -> b"), to show where a folder cycle comes from. */
const witness = new Map();
for (const [file, imported] of files) {
  if (forTests(file)) continue;
  const from = folderOf(file);
  const targets = folders.get(from) ?? new Set();
  for (const target of imported) {
    const to = folderOf(target);
    if (to === from || forTests(target)) continue;
    targets.add(to);
    if (!witness.has(`${from} -> ${to}`)) witness.set(`${from} -> ${to}`, `${relative(src, file)} imports ${relative(src, target)}`);
  }
  folders.set(from, targets);
}

const fileCycles = cycles(files);
const folderCycles = cycles(folders);
const show = (parts, name) => parts.map((part) => `  ${part.map(name).join(' <-> ')}`).join('\n');
console.log(`Cycles between files: ${fileCycles.length}`);
if (fileCycles.length) console.log(show(fileCycles, (file) => relative(src, file)));
console.log(`Cycles between folders: ${folderCycles.length}`);
for (const part of folderCycles) {
  console.log(`  ${part.join(' <-> ')}`);
  for (const from of part)
    for (const to of folders.get(from))
      if (part.includes(to)) console.log(`    ${from} -> ${to}: ${witness.get(`${from} -> ${to}`)}`);
}
process.exit(fileCycles.length || folderCycles.length ? 1 : 0);
