import { describe, expect, it } from 'vitest';
import { countsKey } from '../../../queries/culling';
import type { PhotoGroup } from '../../../records/analysis';
import type { RatingCounts, RatingTag } from '../../../records/library';
import { shownRating } from '../../../stores/culling';
import { photo } from '../../../testing/records';
import { keepRejectRest, toggleStack, type BurstActionDeps } from './burstActions';
import { revisitRating } from './cullingActions';
import { burstDeps } from './testing';

// a, the burst [b c d] (c the sharpest), the bracket [e f g], h.
const IDS = ['a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'];
const GROUPS: PhotoGroup[] = [
  { kind: 'burst', assetIds: ['b', 'c', 'd'], frames: 3, sharpestId: 'c', scores: { b: 60, c: 100, d: 80 } },
  { kind: 'bracket', assetIds: ['e', 'f', 'g'], frames: 3, sharpestId: null, scores: {} },
];

/** Deps over a list of IDS with GROUPS, the photo `on` on screen, `rated` given earlier. */
function setUp(on: string, rated: Record<string, RatingTag> = {}): BurstActionDeps {
  const base = burstDeps();
  base.bursts.getState().setGroups('f1', GROUPS);
  const assets = IDS.map((id) => photo(id, { ratingTag: rated[id] ?? 'none' }));
  const index = IDS.indexOf(on);
  base.store.setState({
    activeFolderId: 'f1',
    assetIds: IDS,
    assetMap: new Map(assets.map((asset) => [asset.id, asset])),
    currentAssetIndex: index,
    currentAsset: assets[index]!,
  });
  base.client.setQueryData<RatingCounts>(countsKey('f1'), { all: 8, keep: 0, maybe: 1, reject: 0, none: 7 } as RatingCounts);
  return base;
}
const ratings = (deps: BurstActionDeps) => IDS.map((id) => shownRating(deps.store.getState(), id));
const onScreen = (deps: BurstActionDeps) => IDS[deps.store.getState().currentAssetIndex];

describe('keep this, reject the rest', () => {
  it('keeps the photo on screen, rejects the rest of its burst, steps past it and moves the counts', () => {
    const deps = setUp('d', { b: 'maybe' });
    keepRejectRest(deps);
    expect(ratings(deps)).toEqual(['none', 'reject', 'reject', 'keep', 'none', 'none', 'none', 'none']);
    expect([...deps.store.getState().ratingQueue.keys()]).toEqual(['d', 'b', 'c']);
    expect(onScreen(deps)).toBe('e');
    expect(deps.client.getQueryData<RatingCounts>(countsKey('f1'))).toMatchObject({ keep: 1, maybe: 0, reject: 2, none: 5 });
  });

  it('is one step of undo and redo, which goes back to the kept photo', () => {
    const deps = setUp('d', { b: 'maybe' });
    deps.store.getState().applyRating('a', 'keep');
    keepRejectRest(deps);
    revisitRating(deps, 'undo');
    expect(ratings(deps)).toEqual(['keep', 'maybe', 'none', 'none', 'none', 'none', 'none', 'none']);
    expect(onScreen(deps)).toBe('d');
    revisitRating(deps, 'redo');
    expect(ratings(deps)).toEqual(['keep', 'reject', 'reject', 'keep', 'none', 'none', 'none', 'none']);
    revisitRating(deps, 'undo');
    revisitRating(deps, 'undo');
    expect(ratings(deps)[0]).toBe('none');
  });

  it.each([
    ['a photo outside every group', 'a'],
    ['a bracket, whose frames belong together', 'f'],
  ])('does nothing on %s', (_, on) => {
    const deps = setUp(on);
    keepRejectRest(deps);
    expect(deps.store.getState().ratingQueue.size).toBe(0);
    expect(onScreen(deps)).toBe(on);
  });
});

describe('folding a stack', () => {
  it('unfolds the stack on screen and, folding it again, goes to the frame it shows', () => {
    const deps = setUp('c');
    toggleStack(deps);
    expect(deps.stacks().shown.map((at) => IDS[at])).toEqual(['a', 'b', 'c', 'd', 'e', 'h']);
    deps.store.getState().goToIndex(IDS.indexOf('d'));
    toggleStack(deps);
    expect(onScreen(deps)).toBe('c');
  });

  it.each([
    ['the shown frame on screen keeps the rest of the selection', 'c', 'c', ['c', 'e'], 'c'],
    ['a folded-away frame on screen and anchor hand over to the shown frame', 'd', 'b', ['c', 'e'], 'c'],
    ['an anchor outside the stack stays', 'c', 'e', ['c', 'e'], 'e'],
  ])('folding takes the folded-away frames out of the selection: %s', (_, on, anchor, selected, anchorAfter) => {
    const deps = setUp('c');
    toggleStack(deps);
    deps.store.getState().goToIndex(IDS.indexOf(on));
    deps.selection.getState().setSelection({ ids: new Set(['b', 'c', 'd', 'e']), anchor });
    toggleStack(deps);
    expect(onScreen(deps)).toBe('c');
    expect([...deps.selection.getState().ids].sort()).toEqual(selected);
    expect(deps.selection.getState().anchor).toBe(anchorAfter);
  });
});
