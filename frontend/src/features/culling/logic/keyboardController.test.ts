import { QueryClient } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { registerFrameActions } from '../../frame/actions';
import { PREFERENCES_KEY, DEFAULT_PREFERENCES } from '../../../queries/preferences';
import { DEFAULT_BINDINGS } from '../../../queries/shortcuts';
import { createCullingStore, type CullingStore } from '../../../stores/culling';
import { UI_START, useUiStore } from '../../../stores/ui';
import { folder, loadList } from '../../../testing/records';
import { runAction } from '../../../actions/registry';
import { registerCullingActions } from './cullingActions';
import { startKeyboardController } from './keyboardController';
import { cullingDeps } from './testing';

let store: CullingStore;
let client: QueryClient;
let stops: (() => void)[];
const flushRatings = vi.fn();
const rescanFolder = vi.fn();
const writeFolderSidecars = vi.fn();
const state = () => store.getState();


/** Presses a key on the focused element (or the body); returns whether the default was suppressed. */
function press(code: string, key: string, mods: KeyboardEventInit = {}): boolean {
  const target = document.activeElement ?? document.body;
  const event = new KeyboardEvent('keydown', { code, key, bubbles: true, cancelable: true, ...mods });
  target.dispatchEvent(event);
  return event.defaultPrevented;
}

beforeEach(() => {
  useUiStore.setState(UI_START);
  store = createCullingStore();
  client = new QueryClient();
  flushRatings.mockReset();
  rescanFolder.mockReset();
  writeFolderSidecars.mockReset();
  stops = [
    registerFrameActions(),
    registerCullingActions(cullingDeps({ store, client, flushRatings, rescanFolder, writeFolderSidecars })),
    startKeyboardController({
      bindings: () => DEFAULT_BINDINGS,
      detailViewOpen: () => useUiStore.getState().detailViewOpen,
      workflow: () => useUiStore.getState().activeWorkflow,
    }),
  ];
  loadList(store, ['a', 'b', 'c']);
});

afterEach(() => {
  stops.forEach((stop) => stop());
  document.body.innerHTML = '';
});

describe('the keyboard controller', () => {
  it('steps with the arrow keys and D/A, suppressing the browser default', () => {
    expect(press('ArrowRight', 'ArrowRight')).toBe(true);
    press('KeyD', 'd');
    expect(state().currentAssetIndex).toBe(2);
    press('ArrowLeft', 'ArrowLeft');
    expect(state().currentAssetIndex).toBe(1);
  });

  it.each([
    // key, start, length, expected index
    ['Home', 17, 25, 0],
    ['End', 3, 25, 24],
    ['PageDown', 3, 25, 13],
    ['PageDown', 20, 25, 24],
    ['PageDown', 24, 25, 24],
    ['PageUp', 13, 25, 3],
    ['PageUp', 4, 25, 0],
    ['End', 0, 1, 0],
  ])('%s from photo %i of %i goes to photo %i', (key, start, length, expected) => {
    loadList(store, Array.from({ length }, (_, i) => `p${i}`), start);
    expect(press(key, key)).toBe(true);
    expect(state().currentAssetIndex).toBe(expected);
  });

  it.each(['Home', 'End', 'PageDown', 'PageUp'])('%s on an empty list changes nothing', (key) => {
    loadList(store, []);
    const before = state().currentAssetIndex;
    press(key, key);
    expect(state().currentAssetIndex).toBe(before);
  });

  it('rates the photo on screen and moves on; at the last photo it stays', () => {
    press('Digit1', '1');
    expect(state().ratingQueue.get('a')?.ratingTag).toBe('keep');
    expect(state().currentAssetIndex).toBe(1);
    state().goToIndex(2);
    state().setCurrentAsset(state().assetMap.get('c') ?? null);
    press('KeyX', 'x');
    expect(state().ratingQueue.get('c')?.ratingTag).toBe('reject');
    expect(state().currentAssetIndex).toBe(2);
  });

  it('does not move on when auto-advance is off', () => {
    client.setQueryData(PREFERENCES_KEY, { ...DEFAULT_PREFERENCES, auto_advance_after_rating: false });
    press('Digit2', '2');
    expect(state().ratingQueue.get('a')?.ratingTag).toBe('maybe');
    expect(state().currentAssetIndex).toBe(0);
  });

  it('writes the queue before stepping to another folder', () => {
    state().setFolders([folder('f1'), folder('f2')]);
    state().setActiveFolderId('f1');
    const order: string[] = [];
    flushRatings.mockImplementation(() => order.push(`flush while ${String(state().activeFolderId)}`));
    press('ArrowDown', 'ArrowDown');
    expect(order).toEqual(['flush while f1']);
    expect(state().activeFolderId).toBe('f2');
  });

  it('types into text fields instead of rating, but Ctrl+K still toggles the palette', () => {
    const input = document.createElement('input');
    document.body.append(input);
    input.focus();
    expect(press('Digit1', '1')).toBe(false);
    expect(state().ratingQueue.size).toBe(0);
    expect(press('KeyK', 'k', { ctrlKey: true })).toBe(true);
    expect(useUiStore.getState().commandPaletteOpen).toBe(true);
  });

  it.each([
    ['0', 'Digit0', '0', {}],
    ['Backspace', 'Backspace', 'Backspace', {}],
  ])('%s clears the rating of the photo on screen and stays on it', (_, code, key, mods) => {
    press('Digit1', '1');
    state().goToPrev();
    expect(press(code, key, mods)).toBe(true);
    expect(state().ratingQueue.get('a')?.ratingTag).toBe('none');
    expect(state().currentAsset?.id).toBe('a');
    expect(state().currentAssetIndex).toBe(0);
  });

  it.each([
    ['Ctrl+Z', { ctrlKey: true }, true],
    ['Cmd+Z', { metaKey: true }, true],
    ['Z alone', {}, false],
    ['Ctrl+Shift+Z', { ctrlKey: true, shiftKey: true }, false],
  ])('%s undoes the last rating: %s', (_, mods, undone) => {
    press('Digit3', '3');
    expect(state().currentAssetIndex).toBe(1);
    press('KeyZ', 'z', mods);
    expect(state().ratingQueue.get('a')?.ratingTag).toBe(undone ? 'none' : 'reject');
    expect(state().currentAssetIndex).toBe(undone ? 0 : 1);
  });

  it.each([
    ['a rating', 'Digit1', '1', {}],
    ['clearing', 'Digit0', '0', {}],
  ])('swallows %s on a client pick shown from its web copy', (_, code, key, mods) => {
    state().applyRating('a', 'keep');
    state().ratingsWritten([['a', { ratingTag: 'keep' }]]);
    loadList(store, ['client:a', 'client:b'], 0, { remotePreviewUrl: 'https://proof.test/m/a.jpg' });
    state().setActiveFilter('client-selected');
    expect(press(code, key, mods)).toBe(true);
    expect(state().ratingQueue.size).toBe(0);
  });

  it('rates the folder\'s own photo matched to a client pick, and takes it back', () => {
    state().setActiveFilter('client-selected');
    expect(press('KeyX', 'x')).toBe(true);
    expect(state().ratingQueue.get('a')?.ratingTag).toBe('reject');
    expect(press('KeyZ', 'z', { ctrlKey: true })).toBe(true);
    expect(state().ratingQueue.get('a')?.ratingTag).toBe('none');
    expect(state().currentAssetIndex).toBe(0);
  });

  it('Escape closes the detail view only when it is open, and I pins the panel', () => {
    expect(press('Escape', 'Escape')).toBe(false);
    useUiStore.getState().openDetailView();
    expect(press('Escape', 'Escape')).toBe(true);
    expect(useUiStore.getState().detailViewOpen).toBe(false);
    press('KeyI', 'i');
    expect(useUiStore.getState().rightPanelPinned).toBe(true);
  });

  it('Ctrl+Shift+Z and Ctrl+Y make an undone rating again', () => {
    press('Digit3', '3');
    press('KeyZ', 'z', { ctrlKey: true });
    expect(press('KeyZ', 'Z', { ctrlKey: true, shiftKey: true })).toBe(true);
    expect(state().ratingQueue.get('a')?.ratingTag).toBe('reject');
    press('KeyZ', 'z', { ctrlKey: true });
    press('KeyY', 'y', { ctrlKey: true });
    expect(state().ratingQueue.get('a')?.ratingTag).toBe('reject');
    expect(state().currentAsset?.id).toBe('a');
  });

  it('leaves unbound keys alone', () => {
    expect(press('KeyQ', 'q')).toBe(false);
    expect(state().currentAssetIndex).toBe(0);
  });
});

describe('the rescan and zoom-lock actions', () => {
  it('rescans the open folder after writing the rating queue, and does nothing without a folder', async () => {
    await runAction('library.rescan');
    expect(rescanFolder).not.toHaveBeenCalled();
    store.getState().setActiveFolderId('f1');
    await runAction('library.rescan');
    expect(flushRatings).toHaveBeenCalledTimes(1);
    expect(rescanFolder).toHaveBeenCalledWith('f1');
  });

  it('writes the open folder\'s sidecars once the rating queue is written, and nothing without a folder', async () => {
    await runAction('library.writeSidecars');
    expect(writeFolderSidecars).not.toHaveBeenCalled();
    const order: string[] = [];
    let written = () => {};
    flushRatings.mockImplementation(() => new Promise<void>((resolve) => (written = () => (order.push('flushed'), resolve()))));
    writeFolderSidecars.mockImplementation((folderId: string) => void order.push(`sidecars ${folderId}`));
    store.getState().setActiveFolderId('f1');
    const running = runAction('library.writeSidecars');
    await Promise.resolve();
    expect(order).toEqual([]);
    written();
    await running;
    expect(order).toEqual(['flushed', 'sidecars f1']);
  });

  it('flips the detail view zoom lock', async () => {
    await runAction('view.lockZoom');
    expect(useUiStore.getState().detailZoomLocked).toBe(true);
    await runAction('view.lockZoom');
    expect(useUiStore.getState().detailZoomLocked).toBe(false);
  });
});

describe('where the keys act', () => {
  /** A dialog, popover or menu drawn as the page draws them, with a button inside that can take the focus. */
  function overlay(role: string): HTMLElement {
    const box = document.createElement('div');
    box.setAttribute('role', role);
    box.append(document.createElement('button'));
    document.body.append(box);
    return box;
  }
  /** An element to focus: in the page, or inside `within`. */
  function focusable(kind: 'none' | 'button' | 'input' | 'textarea' | 'editable', within: HTMLElement = document.body) {
    if (kind === 'none') return;
    const element = document.createElement(kind === 'editable' ? 'div' : kind);
    if (kind === 'editable') {
      element.setAttribute('contenteditable', 'true');
      element.tabIndex = 0;
    }
    within.append(element);
    element.focus();
  }

  type Workflow = 'quick-select' | 'pair-match' | 'help';
  type Over = 'nothing' | 'dialog' | 'alertdialog' | 'menu';
  type Focus = 'none' | 'button' | 'input' | 'textarea' | 'editable';
  const workflows: Workflow[] = ['quick-select', 'pair-match', 'help'];
  const overs: Over[] = ['nothing', 'dialog', 'alertdialog', 'menu'];
  const focuses: Focus[] = ['none', 'button', 'input', 'textarea', 'editable'];
  const cases = workflows.flatMap((workflow) =>
    overs.flatMap((over) => focuses.map((focus) => [workflow, over, focus] as const)),
  );

  it.each(cases)('in %s with %s open and the focus on %s', (workflow, over, focus) => {
    useUiStore.setState({ activeWorkflow: workflow });
    const box = over === 'nothing' ? undefined : overlay(over);
    focusable(focus, box);
    const culling = workflow === 'quick-select' && over === 'nothing' && (focus === 'none' || focus === 'button');
    const app = over === 'nothing' && (focus === 'none' || focus === 'button');

    press('Digit3', '3');
    press('ArrowRight', 'ArrowRight');
    press('Digit1', '1', { altKey: true });
    expect(state().ratingQueue.size).toBe(culling ? 1 : 0);
    expect(state().currentAssetIndex).toBe(culling ? 2 : 0);
    expect(state().activeFilter).toBe('all');

    press('Slash', '?', { shiftKey: true });
    expect(useUiStore.getState().shortcutSheetOpen).toBe(app);

    // The palette and the preferences answer everywhere.
    press('KeyK', 'k', { ctrlKey: true });
    expect(useUiStore.getState().commandPaletteOpen).toBe(true);
  });

  it('the filter keys show ALL, KEEP, MAYBE, REJECT and UNRATED on the culling screen', () => {
    state().setActiveFolderId('f1');
    for (const [digit, filter] of [['2', 'keep'], ['3', 'maybe'], ['4', 'reject'], ['5', 'unrated'], ['1', 'all']] as const) {
      expect(press(`Digit${digit}`, digit, { altKey: true })).toBe(true);
      expect(state().activeFilter).toBe(filter);
    }
  });

  it.each([
    ['Shift+4 gives four stars', 'Digit4', '$', { shiftKey: true }, { stars: 4 }],
    ['Shift+0 takes the stars away', 'Digit0', ')', { shiftKey: true }, { stars: 0 }],
    ['Alt+6 gives the red label', 'Digit6', '6', { altKey: true }, { colorLabel: 'red' }],
    ['Alt+0 gives the purple label', 'Digit0', '0', { altKey: true }, { colorLabel: 'purple' }],
    ['Alt+` takes the label away', 'Backquote', '`', { altKey: true }, { colorLabel: 'none' }],
  ])('%s of the photo on screen, which stays on screen', (_, code, key, mods, parts) => {
    expect(press(code, key, mods)).toBe(true);
    expect(state().ratingQueue.get('a')).toEqual(parts);
    expect(state().currentAsset?.id).toBe('a');
  });
});
