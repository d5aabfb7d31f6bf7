import { beforeEach, describe, expect, it } from 'vitest';
import { candidatePage, COMPARE_START, useCompareStore } from './compare';
import { UI_START, useUiStore } from './ui';

const compare = () => useCompareStore.getState();
const LIST = ['p0', 'p1', 'p2', 'p3', 'p4', 'p5', 'p6', 'p7', 'p8', 'p9'];

beforeEach(() => {
  useCompareStore.setState(COMPARE_START);
  useUiStore.setState(UI_START);
});

describe('opening compare', () => {
  it.each([
    ['two photos', ['a', 'b'], ['a', 'b'], null],
    ['four photos', ['a', 'b', 'c', 'd'], ['a', 'b', 'c', 'd'], null],
    ['seven photos, cut to the first four', ['a', 'b', 'c', 'd', 'e', 'f', 'g'], ['a', 'b', 'c', 'd'], 7],
    ['repeats, dropped before the cut', ['a', 'a', 'b', 'b', 'c'], ['a', 'b', 'c'], null],
  ])('shows %s in the compare view, first pane active, synced at fit', (_, ids, panes, cutFrom) => {
    expect(compare().openCompare(ids)).toBe(true);
    expect(compare()).toMatchObject({ paneIds: panes, activePane: 0, referencePane: null, synced: true, cutFrom });
    expect(compare().zooms).toHaveLength(panes.length);
    expect(useUiStore.getState().cullingView).toBe('compare');
  });

  it.each([[[]], [['a']], [['a', 'a']]])('refuses %j and leaves the view as it was', (ids) => {
    compare().openCompare(['x', 'y']);
    compare().setActivePane(1);
    useUiStore.getState().setCullingView('loupe');
    expect(compare().openCompare(ids)).toBe(false);
    expect(compare()).toMatchObject({ paneIds: ['x', 'y'], activePane: 1 });
    expect(useUiStore.getState().cullingView).toBe('loupe');
  });

  it('forgets a lock, the active pane and the cut note when opened again', () => {
    compare().openCompare(['a', 'b', 'c', 'd', 'e']);
    compare().setActivePane(2);
    compare().toggleReference();
    compare().openCompare(['f', 'g']);
    expect(compare()).toMatchObject({ paneIds: ['f', 'g'], activePane: 0, referencePane: null, cutFrom: null });
  });
});

describe('the active pane', () => {
  it('moves round the panes with Tab and back with Shift+Tab', () => {
    compare().openCompare(['a', 'b', 'c']);
    const seen = [1, 1, 1, -1, -1].map((by) => {
      compare().moveActivePane(by);
      return compare().activePane;
    });
    expect(seen).toEqual([1, 2, 0, 2, 1]);
  });

  it('is set only to a pane that exists', () => {
    compare().openCompare(['a', 'b']);
    compare().setActivePane(5);
    compare().setActivePane(-1);
    expect(compare().activePane).toBe(0);
  });
});

describe('the reference', () => {
  it('is the active pane when locked, and unlocked from it again', () => {
    compare().openCompare(['a', 'b', 'c']);
    compare().moveActivePane(1);
    compare().toggleReference();
    expect(compare().referencePane).toBe(1);
    compare().toggleReference();
    expect(compare().referencePane).toBeNull();
  });

  it('takes a promoted photo: the two panes swap photos and zooms, and the active pane follows the photo', () => {
    compare().openCompare(['a', 'b', 'c']);
    compare().toggleReference();
    compare().toggleSync();
    compare().setZoom(2, { zoom: 2, pan: { x: 5, y: 0 } });
    compare().setActivePane(2);
    compare().promoteActive();
    expect(compare()).toMatchObject({ paneIds: ['c', 'b', 'a'], referencePane: 0, activePane: 0 });
    expect(compare().zooms[0]).toEqual({ zoom: 2, pan: { x: 5, y: 0 } });
  });

  it('is the active pane when promoted with none locked', () => {
    compare().openCompare(['a', 'b']);
    compare().setActivePane(1);
    compare().promoteActive();
    expect(compare()).toMatchObject({ paneIds: ['a', 'b'], referencePane: 1, activePane: 1 });
  });
});

describe('stepping', () => {
  type Case = [name: string, panes: string[], reference: number | null, direction: 1 | -1, after: string[] | null];
  it.each<Case>([
    ['all panes without a reference, a page on', ['p0', 'p1'], null, 1, ['p2', 'p3']],
    ['all panes back a page', ['p4', 'p5'], null, -1, ['p2', 'p3']],
    ['the candidates round the locked reference', ['p0', 'p1', 'p2', 'p3'], 0, 1, ['p0', 'p4', 'p5', 'p6']],
    ['past the reference, which is not shown twice', ['p5', 'p3', 'p4'], 0, 1, ['p5', 'p6', 'p7']],
    ['a reference in a later pane', ['p1', 'p9', 'p2'], 1, 1, ['p3', 'p9', 'p4']],
    ['to a last page that still fills every pane', ['p7', 'p0', 'p8'], 1, 1, ['p8', 'p0', 'p9']],
    ['to a first page that still fills every pane', ['p1', 'p2', 'p9'], 2, -1, ['p0', 'p1', 'p9']],
    ['nowhere at the list\'s end', ['p0', 'p8', 'p9'], 0, 1, null],
    ['nowhere at the list\'s start', ['p0', 'p1', 'p9'], 2, -1, null],
  ])('replaces %s', (_, panes, reference, direction, after) => {
    useCompareStore.setState({ ...COMPARE_START, paneIds: panes, referencePane: reference });
    expect(compare().step(direction, LIST)).toBe(after !== null);
    expect(compare().paneIds).toEqual(after ?? panes);
  });

  it.each([1, -1])('shows the list\'s first candidates for candidates the list does not hold (direction %i)', (direction) => {
    useCompareStore.setState({ ...COMPARE_START, paneIds: ['p0', 'gone1', 'gone2'], referencePane: 0 });
    expect(candidatePage(compare(), LIST, direction)).toEqual(['p1', 'p2']);
  });

  it('does nothing when the list has fewer photos than candidate panes', () => {
    useCompareStore.setState({ ...COMPARE_START, paneIds: ['p0', 'p1', 'p2'], referencePane: 0 });
    expect(compare().step(1, ['p0', 'p1'])).toBe(false);
  });

  it('keeps the zoom, so the same spot is compared in the new photos', () => {
    compare().openCompare(['p0', 'p1']);
    compare().setZoom(0, { zoom: 1, pan: { x: 10, y: 20 } });
    compare().step(1, LIST);
    expect(compare().zooms).toEqual([
      { zoom: 1, pan: { x: 10, y: 20 } },
      { zoom: 1, pan: { x: 10, y: 20 } },
    ]);
    expect(compare().direction).toBe(1);
  });
});

describe('zoom sync', () => {
  it('zooms every pane while synced and only the one under the pointer when not', () => {
    compare().openCompare(['a', 'b', 'c']);
    compare().setZoom(1, { zoom: 1, pan: { x: 0, y: 0 } });
    expect(compare().zooms.map((z) => z.zoom)).toEqual([1, 1, 1]);
    compare().toggleSync();
    compare().setZoom(2, { zoom: 3, pan: { x: 4, y: 4 } });
    expect(compare().zooms.map((z) => z.zoom)).toEqual([1, 1, 3]);
  });

  it('gives every pane the active pane\'s zoom when turned back on', () => {
    compare().openCompare(['a', 'b']);
    compare().toggleSync();
    compare().setZoom(1, { zoom: 2, pan: { x: 8, y: -3 } });
    compare().setActivePane(1);
    compare().toggleSync();
    expect(compare().synced).toBe(true);
    expect(compare().zooms).toEqual([
      { zoom: 2, pan: { x: 8, y: -3 } },
      { zoom: 2, pan: { x: 8, y: -3 } },
    ]);
  });
});
