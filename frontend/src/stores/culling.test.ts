import { beforeEach, describe, expect, it, vi } from 'vitest';
import { folder, loadList, photo } from '../testing/records';
import type { RatingTag } from '../records/library';
import { createCullingStore, shownParts, type CullingStore, type RatingPair } from './culling';

let store: CullingStore;
const state = () => store.getState();
/** The id and rating parts the photo on screen shows. */
const onScreen = () => ({ id: state().currentAsset?.id, ...shownParts(state(), state().currentAsset?.id ?? '') });

const load = (ids: string[], index = 0) => loadList(store, ids, index);
/**
 * The queued ratings, in order, then written: the catalogue announces what
 * it stored, then answers the write.
 */
function writeQueue(): RatingPair[] {
  const pairs = [...state().ratingQueue];
  state().applyStoredRatings(pairs.map(([id, parts]) => [id, { ...shownParts(state(), id), ...parts }]));
  state().ratingsWritten(pairs);
  return pairs;
}

beforeEach(() => {
  store = createCullingStore();
});

describe('stepping through the list', () => {
  it.each([
    ['goToNext', 1, 2],
    ['goToNext', 2, 2],
    ['goToPrev', 1, 0],
    ['goToPrev', 0, 0],
  ] as const)('%s from %i lands on %i in a list of three', (operation, from, to) => {
    load(['a', 'b', 'c'], from);
    state()[operation]();
    expect(state().currentAssetIndex).toBe(to);
  });

  it.each([
    [2, 2],
    [3, 1],
    [-1, 1],
    [1.5, 1],
  ])('goToIndex(%s) in a list of three leaves the index at %i', (target, expected) => {
    load(['a', 'b', 'c'], 1);
    state().goToIndex(target);
    expect(state().currentAssetIndex).toBe(expected);
  });

  it('does not move in an empty list', () => {
    state().goToNext();
    state().goToPrev();
    expect(state().currentAssetIndex).toBe(-1);
  });
});

describe('changing folder and filter', () => {
  it('a new folder empties the list and the photo on screen but keeps the old map until the next list', () => {
    load(['a', 'b'], 1);
    state().setActiveFolderId('f2');
    expect(state()).toMatchObject({ activeFolderId: 'f2', currentAssetIndex: 0, assetIds: [], currentAsset: null });
    expect(state().assetMap.size).toBe(2);
  });

  it('making the open folder active again keeps its list and position', () => {
    state().setActiveFolderId('f1');
    load(['a', 'b'], 1);
    state().setActiveFolderId('f1');
    expect(state()).toMatchObject({ assetIds: ['a', 'b'], currentAssetIndex: 1 });
    expect(state().currentAsset?.id).toBe('b');
  });

  it('a new filter keeps the position until its list arrives; the active filter again changes nothing', () => {
    load(['a', 'b'], 1);
    const before = state();
    state().setActiveFilter('all');
    expect(state()).toBe(before);
    state().setActiveFilter('keep');
    expect(state()).toMatchObject({ activeFilter: 'keep', currentAssetIndex: 1, assetIds: ['a', 'b'] });
    expect(state().currentAsset?.id).toBe('b');
  });

  const folders = [folder('f1'), folder('f2'), folder('f3')];
  it.each([
    ['goToNextFolder', 'f2', 'f3'],
    ['goToNextFolder', 'f3', 'f3'],
    ['goToPrevFolder', 'f2', 'f1'],
    ['goToPrevFolder', 'f1', 'f1'],
    ['goToNextFolder', null, 'f1'],
    ['goToPrevFolder', 'gone', 'f1'],
  ] as const)('%s from %s makes %s active', (operation, from, to) => {
    state().setFolders(folders);
    state().setActiveFolderId(from);
    load(['a']);
    state()[operation]();
    expect(state().activeFolderId).toBe(to);
    // Staying on the same folder must not empty its list.
    if (from === to) expect(state().assetIds).toEqual(['a']);
  });

  it('folder stepping without folders does nothing', () => {
    state().goToNextFolder();
    expect(state().activeFolderId).toBeNull();
  });
});

describe('the rating queue', () => {
  it('keeps one entry per photo in the order of first rating, with the last tag', () => {
    load(['a', 'b', 'c']);
    state().applyRating('a', 'keep');
    state().applyRating('b', 'keep');
    state().applyRating('a', 'reject');
    state().applyRating('c', 'maybe');
    expect(writeQueue()).toEqual([
      ['a', { ratingTag: 'reject' }],
      ['b', { ratingTag: 'keep' }],
      ['c', { ratingTag: 'maybe' }],
    ]);
    expect(state().ratingQueue.size).toBe(0);
    expect(writeQueue()).toEqual([]);
  });

  it('shows the rating on the current photo at once and leaves the stored rows as loaded', () => {
    load(['a', 'b']);
    state().applyRating('a', 'keep');
    state().applyRating('b', 'reject');
    expect(onScreen().ratingTag).toBe('keep');
    expect(state().assetMap.get('a')?.ratingTag).toBe('none');
    expect(state().assetMap.get('b')?.ratingTag).toBe('none');
  });

  it.each([
    ['a write that stored it takes it out', 'keep', []],
    ['a rating made again while the write ran stays', 'reject', [['a', { ratingTag: 'reject' }]]],
  ] as const)('%s', (_, after, left) => {
    load(['a']);
    state().applyRating('a', 'keep');
    const sent = [...state().ratingQueue];
    state().applyRating('a', after);
    state().ratingsWritten(sent);
    expect([...state().ratingQueue]).toEqual(left);
  });

  it('keeps every rating after a failed write, with the reason, until a write succeeds', () => {
    load(['a', 'b']);
    state().applyRating('a', 'keep');
    state().ratingsNotWritten('database is locked');
    state().applyRating('b', 'maybe');
    expect(state()).toMatchObject({ ratingSaveError: 'database is locked' });
    expect(writeQueue()).toEqual([
      ['a', { ratingTag: 'keep' }],
      ['b', { ratingTag: 'maybe' }],
    ]);
    expect(state().ratingSaveError).toBeNull();
  });

  it('queues ratings brought back after a restart, behind none made since, and not as undo steps', () => {
    load(['a', 'b']);
    state().applyRating('b', 'maybe');
    state().requeueRatings([
      ['a', { ratingTag: 'keep' }],
      ['b', { ratingTag: 'reject' }],
    ]);
    expect([...state().ratingQueue]).toEqual([
      ['b', { ratingTag: 'maybe' }],
      ['a', { ratingTag: 'keep' }],
    ]);
    expect(onScreen().ratingTag).toBe('keep');
    expect(state().ratingHistory).toEqual([{ assetId: 'b', folderId: 'f1', fileName: 'b.jpg', field: 'ratingTag', before: 'none', after: 'maybe' }]);
  });
});

describe('undoing ratings', () => {
  /** Rates the photo on screen with each tag in turn, stepping on after each when `advance`. */
  function rateOnScreen(tags: RatingTag[], advance: boolean) {
    for (const tag of tags) {
      state().applyRating(state().currentAsset!.id, tag);
      if (advance) {
        state().goToNext();
        state().setCurrentAsset(state().assetMap.get(state().assetIds[state().currentAssetIndex]!)!);
      }
    }
  }

  it.each([
    ['one change on the same photo', ['keep'], false, 1, [['a', { ratingTag: 'none' }]], 'a', 'none'],
    ['two changes on the same photo, undone one at a time', ['keep', 'reject'], false, 1, [['a', { ratingTag: 'keep' }]], 'a', 'keep'],
    ['both of them', ['keep', 'reject'], false, 2, [['a', { ratingTag: 'none' }]], 'a', 'none'],
    ['a rating that changed nothing is not a step', ['keep', 'keep'], false, 1, [['a', { ratingTag: 'none' }]], 'a', 'none'],
    ['after stepping on, goes back to the photo', ['keep', 'maybe'], true, 1, [['a', { ratingTag: 'keep' }], ['b', { ratingTag: 'none' }]], 'b', 'none'],
    ['twice after stepping on', ['keep', 'maybe'], true, 2, [['a', { ratingTag: 'none' }], ['b', { ratingTag: 'none' }]], 'a', 'none'],
    ['more undos than changes', ['reject'], false, 3, [['a', { ratingTag: 'none' }]], 'a', 'none'],
  ] as const)('%s', (_, tags, advance, undos, queue, shown, rating) => {
    load(['a', 'b', 'c']);
    rateOnScreen([...tags], advance);
    for (let i = 0; i < undos; i += 1) state().undoRating();
    expect(writeQueue()).toEqual(queue);
    expect(onScreen()).toMatchObject({ id: shown, ratingTag: rating });
    expect(state().assetIds[state().currentAssetIndex]).toBe(shown);
  });

  it('takes back a rating already written: the old value is queued again', () => {
    load(['a', 'b']);
    state().applyRating('a', 'reject');
    expect(writeQueue()).toEqual([['a', { ratingTag: 'reject' }]]);
    expect(state().undoRating()).toEqual({ assetId: 'a', folderId: 'f1', fileName: 'a.jpg', field: 'ratingTag', before: 'none', after: 'reject' });
    expect(writeQueue()).toEqual([['a', { ratingTag: 'none' }]]);
    expect(state().undoRating()).toBeNull();
    expect(state().ratingQueue.size).toBe(0);
  });

  it('remembers the rating a photo had when it was loaded', () => {
    loadList(store, ['a'], 0, { ratingTag: 'maybe' });
    state().applyRating('a', 'none');
    state().undoRating();
    expect(onScreen().ratingTag).toBe('maybe');
  });

  it('a photo no longer in the list gets its rating back and is shown once a list holds it again', () => {
    load(['a', 'b']);
    state().applyRating('a', 'keep');
    load(['b'], 0);
    state().undoRating();
    expect(state().currentAsset?.id).toBe('b');
    expect(state().returnTo).toBe('a');
    expect(writeQueue()).toEqual([['a', { ratingTag: 'none' }]]);
    state().goToIndex(0);
    expect(state().returnTo).toBeNull();
  });
});

describe('redoing ratings', () => {
  it.each([
    ['makes the undone change again', ['keep'], 1, 1, [['a', { ratingTag: 'keep' }]], 'keep'],
    ['one redo per undo', ['keep', 'reject'], 2, 1, [['a', { ratingTag: 'keep' }]], 'keep'],
    ['both again', ['keep', 'reject'], 2, 2, [['a', { ratingTag: 'reject' }]], 'reject'],
    ['more redos than undos', ['maybe'], 1, 4, [['a', { ratingTag: 'maybe' }]], 'maybe'],
  ] as const)('%s', (_, tags, undos, redos, queue, rating) => {
    load(['a', 'b']);
    for (const tag of tags) state().applyRating('a', tag);
    for (let i = 0; i < undos; i += 1) state().undoRating();
    for (let i = 0; i < redos; i += 1) state().redoRating();
    expect(writeQueue()).toEqual(queue);
    expect(onScreen().ratingTag).toBe(rating);
  });

  it('a new rating after an undo forgets what redo would make again', () => {
    load(['a', 'b']);
    state().applyRating('a', 'keep');
    state().undoRating();
    state().applyRating('a', 'reject');
    expect(state().redoRating()).toBeNull();
    expect(state().undoRating()).toEqual({ assetId: 'a', folderId: 'f1', fileName: 'a.jpg', field: 'ratingTag', before: 'none', after: 'reject' });
  });

  it('goes back to the photo it changes', () => {
    load(['a', 'b', 'c']);
    state().applyRating('a', 'keep');
    state().undoRating();
    state().goToIndex(2);
    expect(state().redoRating()).toEqual({ assetId: 'a', folderId: 'f1', fileName: 'a.jpg', field: 'ratingTag', before: 'none', after: 'keep' });
    expect(onScreen()).toMatchObject({ id: 'a', ratingTag: 'keep' });
  });
});

describe('preview results', () => {
  const ready = { thumbnailCachePath: '/cache/a.thumb.jpg', previewCachePath: '/cache/a.jpg' };

  it('merges into the loaded photo and the photo on screen, keeping a rating just made', () => {
    load(['a', 'b']);
    state().applyRating('a', 'keep');
    state().applyPreviewReady('a', ready);
    expect(state().assetMap.get('a')).toMatchObject({ ...ready, previewStatus: 'ready' });
    expect(state().currentAsset).toMatchObject({ ...ready, previewStatus: 'ready' });
    expect(onScreen().ratingTag).toBe('keep');
  });

  it('an empty path counts as absent and keeps the earlier file', () => {
    load(['a']);
    state().applyPreviewReady('a', ready);
    state().applyPreviewReady('a', { thumbnailCachePath: '', previewCachePath: '/cache/a2.jpg' });
    expect(state().assetMap.get('a')).toMatchObject({
      thumbnailCachePath: '/cache/a.thumb.jpg',
      previewCachePath: '/cache/a2.jpg',
    });
  });

  it('merges many results with one change, as one by one would, keeping those for photos not loaded', () => {
    load(['a', 'b']);
    const changes = vi.fn();
    const unsubscribe = store.subscribe(changes);
    state().applyPreviewsReady([
      ['a', ready],
      ['late', ready],
      ['b', { previewCachePath: '/cache/b.jpg' }],
      ['a', { previewCachePath: '/cache/a2.jpg' }],
    ]);
    unsubscribe();
    expect(changes).toHaveBeenCalledTimes(1);
    expect(state().assetMap.get('a')).toMatchObject({ thumbnailCachePath: '/cache/a.thumb.jpg', previewCachePath: '/cache/a2.jpg' });
    expect(state().currentAsset).toMatchObject({ previewCachePath: '/cache/a2.jpg' });
    expect(state().assetMap.get('b')).toMatchObject({ previewCachePath: '/cache/b.jpg', previewStatus: 'ready' });
    state().setAssetMap([photo('late')]);
    expect(state().assetMap.get('late')).toMatchObject({ ...ready, previewStatus: 'ready' });
  });

  it('does not replace the map when nothing changed', () => {
    load(['a']);
    state().applyPreviewReady('a', ready);
    const map = state().assetMap;
    state().applyPreviewReady('a', ready);
    expect(state().assetMap).toBe(map);
  });

  it('keeps a result for a photo not yet loaded and applies it with the list, once', () => {
    state().applyPreviewReady('late', ready);
    expect(state().assetMap.has('late')).toBe(false);
    state().setAssetMap([photo('late')]);
    expect(state().assetMap.get('late')).toMatchObject({ ...ready, previewStatus: 'ready' });
    // Consumed: a later list that the back end has since cleared shows what it says.
    state().setAssetMap([photo('late')]);
    expect(state().assetMap.get('late')?.previewCachePath).toBeNull();
  });

  it('applies a result again to a list reload read before the back end stored it', () => {
    load(['a']);
    state().applyPreviewReady('a', ready);
    state().setAssetMap([photo('a')]);
    expect(state().assetMap.get('a')?.previewCachePath).toBe('/cache/a.jpg');
  });

  it('marks a failure on the loaded photo and the one on screen, and ignores unknown photos', () => {
    load(['a']);
    state().applyPreviewFailed('a', 'DecodeError');
    state().applyPreviewFailed('ghost', 'DecodeError');
    expect(state().assetMap.get('a')).toMatchObject({ previewStatus: 'error', errorCode: 'DecodeError' });
    expect(state().currentAsset).toMatchObject({ previewStatus: 'error', errorCode: 'DecodeError' });
    expect(state().assetMap.has('ghost')).toBe(false);
  });

  it('clearing the caches forgets every file and every waiting result', () => {
    load(['a', 'b']);
    state().applyPreviewReady('a', ready);
    state().applyPreviewFailed('b', 'DecodeError');
    state().applyPreviewReady('later', ready);
    state().clearPreviewCaches();
    for (const asset of [state().assetMap.get('a'), state().assetMap.get('b'), state().currentAsset])
      expect(asset).toMatchObject({
        previewStatus: 'pending',
        thumbnailCachePath: null,
        previewCachePath: null,
        detailCachePath: null,
        errorCode: null,
      });
    state().setAssetMap([photo('later')]);
    expect(state().assetMap.get('later')?.previewStatus).toBe('pending');
  });
});

describe('stars and colour labels', () => {
  it('queue beside the flag of the same photo, show on the photo on screen and leave part by part', () => {
    load(['a']);
    state().applyRating('a', 'keep');
    state().applyRatingEdit('a', { field: 'stars', value: 5 });
    const sent = [...state().ratingQueue];
    state().applyRatingEdit('a', { field: 'colorLabel', value: 'blue' });
    expect(onScreen()).toMatchObject({ ratingTag: 'keep', stars: 5, colorLabel: 'blue' });
    state().ratingsWritten(sent);
    expect([...state().ratingQueue]).toEqual([['a', { colorLabel: 'blue' }]]);
  });

  it('are undone and redone one step per change, whatever the part', () => {
    load(['a']);
    state().applyRatingEdit('a', { field: 'stars', value: 3 });
    state().applyRatingEdit('a', { field: 'colorLabel', value: 'red' });
    state().applyRatingEdit('a', { field: 'stars', value: 3 });
    expect(state().ratingHistory).toHaveLength(2);
    state().undoRating();
    expect(onScreen()).toMatchObject({ stars: 3, colorLabel: 'none' });
    state().undoRating();
    expect(onScreen()).toMatchObject({ stars: 0, colorLabel: 'none' });
    state().redoRating();
    expect(state().ratingQueue.get('a')).toEqual({ stars: 3, colorLabel: 'none' });
  });

  it('brought back after a restart fill only the parts not rated since', () => {
    load(['a']);
    state().applyRatingEdit('a', { field: 'stars', value: 1 });
    state().requeueRatings([['a', { stars: 4, colorLabel: 'purple' }]]);
    expect(state().ratingQueue.get('a')).toEqual({ stars: 1, colorLabel: 'purple' });
  });
});
