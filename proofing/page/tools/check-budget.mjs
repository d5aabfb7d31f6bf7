// Prints the gzipped size of the page's scripts and fails when they exceed
// the budget a phone on a slow connection can load quickly.
// Usage: node tools/check-budget.mjs DIST_DIR
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

const kBudgetBytes = 120 * 1024;
const assets = join(process.argv[2] ?? 'dist', 'assets');
let total = 0;
for (const name of readdirSync(assets).filter((n) => n.endsWith('.js')))
  total += gzipSync(readFileSync(join(assets, name)), { level: 9 }).length;
const kb = (total / 1024).toFixed(1);
if (total > kBudgetBytes) {
  console.error(`The page's script is ${kb} KB gzipped, above the budget of ${kBudgetBytes / 1024} KB`);
  process.exit(1);
}
console.log(`Proofing page script: ${kb} KB gzipped (budget ${kBudgetBytes / 1024} KB)`);
