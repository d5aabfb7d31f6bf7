import { describe, expect, it } from 'vitest';
import type { PhotoGroup } from '../../../records/analysis';
import { burstPosition, chosenFrame, listStacks, shownSlot, stackView, steppedPosition, type StackView } from './stacks';

// a, [b c d] a burst, e, [f g h] a bracket, [i j] a burst, k.
const LIST = ['a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k'];
const group = (kind: PhotoGroup['kind'], assetIds: string[], sharpestId: string | null = null): PhotoGroup => ({
  kind,
  assetIds,
  frames: assetIds.length,
  sharpestId,
  scores: Object.fromEntries(assetIds.map((id) => [id, id === sharpestId ? 100 : 50])),
});
const GROUPS = [group('burst', ['b', 'c', 'd'], 'c'), group('bracket', ['f', 'g', 'h'], 'h'), group('burst', ['i', 'j'])];

function view(expanded: string[] = [], kept: string[] = [], groups = GROUPS): StackView {
  return stackView(LIST, listStacks(LIST, groups), new Set(expanded), (id) => kept.includes(id));
}
const shownIds = (v: StackView) => v.shown.map((at) => LIST[at]);

describe('listStacks', () => {
  it('keeps only the listed photos of a group and drops a group the list holds fewer than two of', () => {
    const stacks = listStacks(['a', 'c', 'd', 'f'], GROUPS);
    expect(stacks.map((s) => [s.key, s.kind, s.ids])).toEqual([['b', 'burst', ['c', 'd']]]);
  });

  it('gives the sharpest and the score of a pair’s other file to the listed one', () => {
    // The group names both files of each pair; the list holds the JPEGs.
    const pairGroup = group('burst', ['b.raw', 'b', 'c.raw', 'c'], 'c.raw');
    const partner: Record<string, string> = { b: 'b.raw', c: 'c.raw' };
    const [stack] = listStacks(['b', 'c'], [{ ...pairGroup, scores: { 'b.raw': 40, 'c.raw': 100 } }], (id) => partner[id]);
    expect(stack).toMatchObject({ ids: ['b', 'c'], sharpestId: 'c', scores: { b: 40, c: 100 } });
  });
});

describe('stackView', () => {
  it.each([
    ['every stack folded', [], [], ['a', 'c', 'e', 'h', 'i', 'k']],
    ['a kept frame shown before the sharpest', [], ['d'], ['a', 'd', 'e', 'h', 'i', 'k']],
    ['the first kept frame when several are', [], ['d', 'b'], ['a', 'b', 'e', 'h', 'i', 'k']],
    ['a burst unfolded', ['b'], [], ['a', 'b', 'c', 'd', 'e', 'h', 'i', 'k']],
    ['the bracket unfolded, apart from the bursts', ['f'], [], ['a', 'c', 'e', 'f', 'g', 'h', 'i', 'k']],
  ])('%s', (_, expanded, kept, shown) => {
    expect(shownIds(view(expanded, kept))).toEqual(shown);
  });

  it('shows the first frame of a stack without a sharpest frame', () => {
    const stack = listStacks(LIST, GROUPS)[2]!;
    expect(chosenFrame(stack, () => false)).toBe('i');
  });
});

describe('steppedPosition', () => {
  const at = (id: string) => LIST.indexOf(id);
  it.each([
    ['a folded burst is one step', 'a', 1, [], 'c'],
    ['and one step back', 'e', -1, [], 'c'],
    ['an unfolded burst steps frame by frame', 'b', 1, ['b'], 'c'],
    ['ten at a time stops at the last shown', 'a', 10, [], 'k'],
    ['back past the start stops at the first', 'c', -10, [], 'a'],
    ['from a folded-away frame on to the next shown', 'd', 1, [], 'e'],
    ['from a folded-away frame back to the one before', 'd', -1, [], 'c'],
    ['no step from a folded-away frame shows the next shown', 'b', 0, [], 'c'],
  ])('%s', (_, from, by, expanded, to) => {
    expect(LIST[steppedPosition(view(expanded as string[]), at(from), by as number)]).toBe(to);
  });

  it('stays put on an empty list', () => {
    expect(steppedPosition(stackView([], [], new Set(), () => false), 0, 1)).toBe(0);
  });
});

describe('shownSlot', () => {
  it.each([
    ['a shown photo is its own slot', 'e', [], 2],
    ['a folded-away frame is its stack’s slot', 'b', [], 1],
    ['a frame after the chosen one as well', 'd', [], 1],
    ['a frame of an unfolded stack is its own slot', 'd', ['b'], 3],
  ])('%s', (_, id, expanded, slot) => {
    expect(shownSlot(view(expanded as string[]), LIST, LIST.indexOf(id as string))).toBe(slot);
  });

  it('is -1 on an empty list', () => {
    expect(shownSlot(stackView([], [], new Set(), () => false), [], 0)).toBe(-1);
  });
});

describe('burstPosition', () => {
  const at = (id: string) => LIST.indexOf(id);
  it.each([
    ['to the next burst’s shown frame, over the bracket', 'c', 1, [], 'i'],
    ['from outside any burst', 'a', 1, [], 'c'],
    ['back to the previous burst', 'k', -1, [], 'i'],
    ['back over the bracket', 'i', -1, [], 'c'],
    ['to the first frame of an unfolded burst', 'a', 1, ['b'], 'b'],
    ['nowhere past the last burst', 'i', 1, [], 'i'],
    ['nowhere before the first', 'c', -1, [], 'c'],
  ])('%s', (_, from, by, expanded, to) => {
    expect(LIST[burstPosition(view(expanded as string[]), LIST, at(from), by as 1 | -1)]).toBe(to);
  });
});
