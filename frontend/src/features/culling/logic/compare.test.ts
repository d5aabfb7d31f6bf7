// The compare view driven by its default keys through the keyboard
// controller and the shared actions, over a real culling store.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_BINDINGS } from '../../../queries/shortcuts';
import { COMPARE_START, useCompareStore } from '../../../stores/compare';
import { createCullingStore, type CullingStore } from '../../../stores/culling';
import { UI_START, useUiStore } from '../../../stores/ui';
import { loadList, photo } from '../../../testing/records';
import { fakeBackend } from '../../../testing/fakeBackend';
import { comparedIds, prioritizeComparedPreviews, registerCompareActions } from './compare';
import { createSelectionStore } from '../../../stores/selection';
import { registerCullingActions } from './cullingActions';
import { startKeyboardController } from './keyboardController';
import { cullingDeps } from './testing';

let store: CullingStore;
let stops: (() => void)[];
const tellNothingToRate = vi.fn();
const tellNothingToCompare = vi.fn();
const culling = () => store.getState();
const compare = () => useCompareStore.getState();
const view = () => useUiStore.getState().cullingView;

/** Presses a key on the body; returns whether the default was suppressed. */
function press(code: string, key: string, mods: KeyboardEventInit = {}): boolean {
  const event = new KeyboardEvent('keydown', { code, key, bubbles: true, cancelable: true, ...mods });
  document.body.dispatchEvent(event);
  return event.defaultPrevented;
}
const pressC = () => press('KeyC', 'c');

beforeEach(() => {
  useUiStore.setState(UI_START);
  useCompareStore.setState(COMPARE_START);
  tellNothingToRate.mockReset();
  tellNothingToCompare.mockReset();
  store = createCullingStore();
  stops = [
    registerCullingActions(cullingDeps({ store, tellNothingToRate })),
    registerCompareActions({ store, tellNothingToCompare }),
    startKeyboardController({
      bindings: () => DEFAULT_BINDINGS,
      detailViewOpen: () => useUiStore.getState().detailViewOpen,
      workflow: () => useUiStore.getState().activeWorkflow,
      cullingView: () => useUiStore.getState().cullingView,
    }),
  ];
  loadList(store, ['p0', 'p1', 'p2', 'p3', 'p4', 'p5', 'p6'], 2);
});

afterEach(() => stops.forEach((stop) => stop()));

describe('opening and leaving compare from the loupe', () => {
  it.each([
    ['the photo on screen and the next', 2, ['p2', 'p3']],
    ['the last photo and the one before it', 6, ['p5', 'p6']],
  ])('C compares %s', (_, index, panes) => {
    culling().goToIndex(index);
    pressC();
    expect(view()).toBe('compare');
    expect(compare().paneIds).toEqual(panes);
  });

  it.each([
    ['two or more selected photos, in list order', ['p5', 'p1', 'p3'], ['p1', 'p3', 'p5']],
    ['one selected photo: the loupe pair', ['p2'], ['p2', 'p3']],
  ])('the compare key opens %s', (_, selected, panes) => {
    const selection = createSelectionStore();
    selection.getState().setSelection({ ids: new Set(selected), anchor: selected[0]! });
    expect(comparedIds(culling(), selection)).toEqual(panes);
  });

  it('C with a single photo tells there is nothing to compare with and stays in the loupe', () => {
    loadList(store, ['only']);
    pressC();
    expect(view()).toBe('loupe');
    expect(tellNothingToCompare).toHaveBeenCalledOnce();
  });

  it.each([
    ['C', pressC],
    ['Escape', () => press('Escape', 'Escape')],
  ])('%s returns to the loupe on the active pane\'s photo', (_, leave) => {
    pressC();
    press('Tab', 'Tab');
    leave();
    expect(view()).toBe('loupe');
    expect(culling().currentAssetIndex).toBe(3);
    expect(compare().paneIds).toEqual([]);
  });

  it('Escape closes the detail view over compare first', () => {
    pressC();
    useUiStore.getState().openDetailView();
    press('Escape', 'Escape');
    expect(useUiStore.getState().detailViewOpen).toBe(false);
    expect(view()).toBe('compare');
  });
});

describe('keys in compare', () => {
  it('Tab, L, P and S act only in compare; elsewhere Tab keeps moving the focus', () => {
    expect(press('Tab', 'Tab')).toBe(false);
    expect(press('KeyL', 'l')).toBe(false);
    pressC();
    expect(press('Tab', 'Tab')).toBe(true);
    press('KeyL', 'l');
    press('Tab', 'Tab', { shiftKey: true });
    press('KeyP', 'p');
    press('KeyS', 's');
    expect(compare()).toMatchObject({ paneIds: ['p3', 'p2'], referencePane: 1, activePane: 1, synced: false });
  });

  it('the arrows step the candidates round the locked reference and leave the loupe\'s photo alone', () => {
    culling().goToIndex(0);
    pressC();
    press('KeyL', 'l');
    press('ArrowRight', 'ArrowRight');
    press('ArrowRight', 'ArrowRight');
    expect(compare().paneIds).toEqual(['p0', 'p3']);
    press('ArrowLeft', 'ArrowLeft');
    expect(compare().paneIds).toEqual(['p0', 'p2']);
    expect(culling().currentAssetIndex).toBe(0);
  });
});

describe('rating in compare', () => {
  it('rates the active pane\'s photo and keeps the panes, whatever photo the loupe was on', () => {
    pressC();
    press('Tab', 'Tab');
    press('Digit1', '1');
    press('Digit3', '3', {});
    press('Digit4', '4', { shiftKey: true });
    expect([...culling().ratingQueue]).toEqual([['p3', { ratingTag: 'reject', stars: 4 }]]);
    expect(compare().paneIds).toEqual(['p2', 'p3']);
    expect(culling().currentAssetIndex).toBe(2);
  });

  it('rates nothing when the active pane has no picture yet, and says so', () => {
    const raw = photo('r1', { mediaType: 'raw', absolutePath: '/photos/r1.cr3' });
    culling().setAssetMap([...culling().assetMap.values(), raw]);
    compare().openCompare(['p0', 'r1']);
    press('Tab', 'Tab');
    press('Digit1', '1');
    press('Digit6', '6', { altKey: true });
    expect(culling().ratingQueue.size).toBe(0);
    expect(tellNothingToRate).toHaveBeenCalledTimes(2);
  });

  it('rates nothing for a pane whose photo the list no longer holds', () => {
    compare().openCompare(['p0', 'gone']);
    press('Tab', 'Tab');
    press('Digit1', '1');
    expect(culling().ratingQueue.size).toBe(0);
  });
});

describe('compare and a changing list', () => {
  it('drops the photos a new filter leaves out, and fills from the list when fewer than two remain', () => {
    compare().openCompare(['p1', 'p2', 'p3']);
    culling().setAssetIds(['p1', 'p3', 'p5']);
    expect(compare().paneIds).toEqual(['p1', 'p3']);
    culling().setAssetIds(['p5', 'p6', 'p3']);
    expect(compare().paneIds).toEqual(['p3', 'p5']);
  });

  it('leaves compare for a list of one photo, and ignores a list still loading', () => {
    compare().openCompare(['p1', 'p2']);
    culling().setAssetIds(['p9', 'p8'], true);
    expect(compare().paneIds).toEqual(['p1', 'p2']);
    culling().setAssetIds(['p6']);
    expect(view()).toBe('loupe');
  });
});

describe('previews of compared photos', () => {
  it('are asked for first when a pane shows a photo whose preview is not made yet', () => {
    const backend = fakeBackend();
    backend.on('prioritize_preview', () => null);
    const stop = prioritizeComparedPreviews(store, backend.invoke);
    culling().setAssetMap([photo('r1', { mediaType: 'raw' }), photo('r2', { mediaType: 'raw' }), photo('j', { previewStatus: 'ready' })]);
    compare().openCompare(['j', 'r1']);
    compare().openCompare(['j', 'r1', 'r2']);
    stop();
    expect(backend.callsOf('prioritize_preview')).toEqual([
      { assetId: 'r1', priority: 1 },
      { assetId: 'r2', priority: 1 },
    ]);
  });
});
