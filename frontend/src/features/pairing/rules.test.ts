import { describe, expect, it } from 'vitest';
import { folderProblem, itemsForFilter, lastComponent, matchedPaths } from './rules';
import { SCAN } from './testing';

describe('the status filter', () => {
  it.each([
    ['all', ['a', 'b', 'c']],
    ['matched', ['a', 'c']],
    ['missing', ['b']],
  ] as const)('%s shows %j in result order', (filter, stems) => {
    expect(itemsForFilter(SCAN.items, filter).map((item) => item.stem)).toEqual(stems);
  });
});

describe('the files a copy takes', () => {
  it('are the match paths of matched items, in result order, skipping empty ones', () => {
    const items = [...SCAN.items, { ...SCAN.items[0]!, stem: 'd', matchPath: '' }];
    expect(matchedPaths({ ...SCAN, items })).toEqual(['/raw/a.cr3', '/raw/c.nef']);
  });
});

describe('the folder checks before matching', () => {
  it.each([
    ['', '/jpeg', 'pairing.selectBoth'],
    ['/raw', '', 'pairing.selectBoth'],
    ['', '', 'pairing.selectBoth'],
    ['/photos', '/photos', 'pairing.dirsMustDiffer'],
    ['/raw', '/jpeg', null],
  ])('%j and %j give %s', (raw, jpeg, problem) => {
    expect(folderProblem(raw, jpeg)).toBe(problem);
  });
});

describe('the output folder name', () => {
  it.each([
    ['/home/ann/out', 'out'],
    ['/home/ann/out/', 'out'],
    ['C:\\Users\\ann\\Exports', 'Exports'],
    ['D:/mixed\\sep', 'sep'],
    ['/', '/'],
    ['', ''],
  ])('%j is shown as %j', (path, name) => {
    expect(lastComponent(path)).toBe(name);
  });
});
