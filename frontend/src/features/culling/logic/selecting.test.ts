import { beforeEach, describe, expect, it } from 'vitest';
import { createCullingStore, type CullingStore } from '../../../stores/culling';
import { createSelectionStore, type SelectionStore } from '../../../stores/selection';
import { photo } from '../../../testing/records';
import { cullingActions, ratePhoto, revisitRating, markPhoto } from './cullingActions';
import { clickPhoto, moveTo, ratingTargets, selectAll, selectCurrentOnly, startSelectionFollower } from './selecting';
import { cullingDeps } from './testing';

let culling: CullingStore;
let selection: SelectionStore;
let stop: () => void;

function load(ids: string[], index = 0) {
  const assets = ids.map((id) => photo(id));
  culling.getState().setAssetMap(assets);
  culling.setState({ assetIds: ids, currentAssetIndex: index, currentAsset: assets[index] ?? null });
}
const deps = () => ({ culling, selection });
const selected = () => [...selection.getState().ids].sort();
const current = () => culling.getState().assetIds[culling.getState().currentAssetIndex];

beforeEach(() => {
  culling = createCullingStore();
  selection = createSelectionStore();
  // The coordinator's part: the photo on screen follows the index.
  culling.subscribe((state, before) => {
    if (state.currentAssetIndex !== before.currentAssetIndex)
      culling.setState({ currentAsset: state.assetMap.get(state.assetIds[state.currentAssetIndex]!) ?? null });
  });
  stop = startSelectionFollower(deps());
  return () => stop();
});

describe('selecting with the mouse and keys', () => {
  it('click, Shift+click and Ctrl+click move the photo on screen with the selection', () => {
    load(['a', 'b', 'c', 'd', 'e']);
    clickPhoto(deps(), 'b');
    expect([selected(), current()]).toEqual([['b'], 'b']);
    clickPhoto(deps(), 'd', { shift: true });
    expect([selected(), current()]).toEqual([['b', 'c', 'd'], 'd']);
    clickPhoto(deps(), 'a', { toggle: true });
    expect([selected(), current()]).toEqual([['a', 'b', 'c', 'd'], 'a']);
  });

  it('Shift+arrows from the current photo select 5 photos; a plain step selects one again', () => {
    load(['a', 'b', 'c', 'd', 'e', 'f', 'g'], 1);
    for (let step = 2; step <= 5; step += 1) moveTo(deps(), step, { shift: true });
    expect([selected(), current()]).toEqual([['b', 'c', 'd', 'e', 'f'], 'f']);
    culling.getState().goToNext();
    expect([selected(), current()]).toEqual([['g'], 'g']);
  });

  it('Ctrl+A takes the whole list and Esc keeps only the photo on screen', () => {
    load(['a', 'b', 'c'], 1);
    selectAll(deps());
    expect(selected()).toEqual(['a', 'b', 'c']);
    selectCurrentOnly(deps());
    expect([selected(), current()]).toEqual([['b'], 'b']);
  });

  it('a rescan that drops selected photos leaves the rest; an empty list leaves nothing to rate', () => {
    load(['a', 'b', 'c', 'd']);
    selectAll(deps());
    load(['a', 'c']);
    expect(selected()).toEqual(['a', 'c']);
    expect(ratingTargets(culling.getState(), selection.getState())).toEqual(['a', 'c']);
    load([]);
    expect(selected()).toEqual([]);
    expect(ratingTargets(culling.getState(), selection.getState())).toEqual([]);
  });

  it('clicking a photo that is not in the list changes nothing', () => {
    load(['a', 'b']);
    clickPhoto(deps(), 'zz', { shift: true });
    expect([selected(), current()]).toEqual([['a'], 'a']);
  });
});

describe('rating a selection', () => {
  let told: [string, string, string, number][];
  function actionDeps() {
    told = [];
    return cullingDeps({ store: culling, selection, tellRatingChange: (...change) => told.push(change) });
  }

  it('keep rates every selected photo in one queue, stays put and undoes as one step', () => {
    load(['a', 'b', 'c', 'd', 'e', 'f', 'g']);
    for (let step = 1; step <= 4; step += 1) moveTo(deps(), step, { shift: true });
    const actions = actionDeps();
    ratePhoto(actions, 'keep');
    expect([...culling.getState().ratingQueue]).toEqual(['a', 'b', 'c', 'd', 'e'].map((id) => [id, { ratingTag: 'keep' }]));
    expect(current()).toBe('e');
    expect(selected()).toEqual(['a', 'b', 'c', 'd', 'e']);

    revisitRating(actions, 'undo');
    expect([...culling.getState().ratingQueue.values()].map((parts) => parts.ratingTag)).toEqual(Array(5).fill('none'));
    expect(culling.getState().ratingHistory).toEqual([]);
    expect(told).toEqual([['a.jpg', 'keep', 'none', 5]]);
    revisitRating(actions, 'redo');
    expect([...culling.getState().ratingQueue.values()].map((parts) => parts.ratingTag)).toEqual(Array(5).fill('keep'));
  });

  it('one photo rated after a selection undoes on its own, before the selection step', () => {
    load(['a', 'b', 'c']);
    selectAll(deps());
    const actions = actionDeps();
    markPhoto(actions, { field: 'stars', value: 3 });
    selectCurrentOnly(deps());
    ratePhoto(actions, 'reject');
    culling.getState().undoRating();
    expect(culling.getState().ratingQueue.get('a')).toEqual({ stars: 3, ratingTag: 'none' });
    culling.getState().undoRating();
    expect([...culling.getState().ratingQueue.values()].map((parts) => parts.stars)).toEqual([0, 0, 0]);
  });

  it('with one photo selected the rating steps on as before', () => {
    load(['a', 'b']);
    const actions = actionDeps();
    cullingActions(actions).find((action) => action.id === 'rating.keep')!.run();
    expect([...culling.getState().ratingQueue.keys()]).toEqual(['a']);
    expect(current()).toBe('b');
  });
});
