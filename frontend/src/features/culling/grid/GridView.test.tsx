import { act, fireEvent, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { PhotoGroup } from '../../../records/analysis';
import { useBurstStore } from '../../../stores/bursts';
import { cullingStart, useCullingStore } from '../../../stores/culling';
import { NO_SELECTION, useSelectionStore } from '../../../stores/selection';
import { UI_START, useUiStore } from '../../../stores/ui';
import { renderWithProviders } from '../../../testing/render';
import { loadList } from '../../../testing/records';
import { startSelectionFollower } from '../logic/selecting';
import { GridView } from './GridView';

let stop: () => void;
beforeEach(() => {
  useCullingStore.setState(cullingStart());
  useSelectionStore.setState(NO_SELECTION);
  useUiStore.setState({ ...UI_START, cullingView: 'grid' });
  useBurstStore.setState({ folderId: null, groups: [], expanded: new Set() });
  stop = startSelectionFollower({ culling: useCullingStore, selection: useSelectionStore });
});
afterEach(() => stop());

const cells = () => screen.getAllByTestId('grid-cell');
const selectedIds = () => cells().filter((cell) => cell.getAttribute('aria-selected') === 'true').map((cell) => cell.dataset.assetId);

describe('the grid view', () => {
  it('says so for an empty list and draws no cell', () => {
    act(() => useCullingStore.getState().setActiveFolderId('f1'));
    renderWithProviders(<GridView />);
    expect(screen.getByTestId('viewer-placeholder').textContent).toContain('No photos found');
    expect(screen.queryByTestId('grid-cell')).toBeNull();
  });

  it('shows each photo with its name and file state, selects with clicks and keys, and opens the loupe', () => {
    act(() => {
      useCullingStore.getState().setActiveFolderId('f1');
      loadList(useCullingStore, ['p0', 'p1', 'p2'], 0, { fileState: 'missing' });
      useBurstStore.getState().setGroups('f1', []);
    });
    renderWithProviders(<GridView />);
    expect(screen.getAllByTestId('grid-file-name').map((name) => name.textContent)).toEqual(['p0.jpg', 'p1.jpg', 'p2.jpg']);
    expect(screen.getAllByTestId('file-state-mark')[0]!.dataset.fileState).toBe('missing');

    fireEvent.click(cells()[2]!, { shiftKey: true });
    expect(selectedIds()).toEqual(['p0', 'p1', 'p2']);
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(selectedIds()).toEqual(['p2']);
    fireEvent.keyDown(document.body, { key: 'Home', shiftKey: true });
    expect(selectedIds()).toEqual(['p0', 'p1', 'p2']);

    fireEvent.doubleClick(cells()[1]!);
    expect(useCullingStore.getState().currentAssetIndex).toBe(1);
    expect(useUiStore.getState()).toMatchObject({ cullingView: 'loupe', loupeFromGrid: true });
  });
});

describe('stacks in the grid', () => {
  // p0, [p1 p2 p3] a burst whose sharpest frame is p2, p4, [p5 p6] a bracket, p7, p8.
  const LIST = ['p0', 'p1', 'p2', 'p3', 'p4', 'p5', 'p6', 'p7', 'p8'];
  const group = (kind: PhotoGroup['kind'], assetIds: string[], sharpestId: string | null): PhotoGroup => ({
    kind,
    assetIds,
    frames: assetIds.length,
    sharpestId,
    scores: {},
  });
  const GROUPS = [group('burst', ['p1', 'p2', 'p3'], 'p2'), group('bracket', ['p5', 'p6'], null)];

  beforeEach(() => {
    // Four columns of the starting cell size, three rows in view.
    vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(850);
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(700);
    act(() => {
      useCullingStore.getState().setActiveFolderId('f1');
      loadList(useCullingStore, LIST);
      useBurstStore.getState().setGroups('f1', GROUPS);
    });
  });
  afterEach(() => vi.restoreAllMocks());

  const shown = () => cells().map((cell) => cell.dataset.assetId);
  const current = () => cells().find((cell) => cell.getAttribute('aria-current') === 'true')?.dataset.assetId;
  const press = (key: string, init: KeyboardEventInit = {}) => fireEvent.keyDown(document.body, { key, ...init });
  const goTo = (id: string) => act(() => useCullingStore.getState().goToIndex(LIST.indexOf(id)));

  it('folds each stack to its chosen frame with the count badge and the sharpest mark', () => {
    renderWithProviders(<GridView />);
    expect(shown()).toEqual(['p0', 'p2', 'p4', 'p5', 'p7', 'p8']);
    const badges = screen.getAllByTestId('stack-badge').map((badge) => [badge.dataset.kind, badge.textContent]);
    expect(badges).toEqual([['burst', '3'], ['bracket', '±2']]);
    expect(screen.getByTestId('sharpest-mark').closest('[role="gridcell"]')!.getAttribute('data-asset-id')).toBe('p2');

    act(() => useBurstStore.getState().toggleExpanded('p1'));
    expect(shown()).toEqual(['p0', 'p1', 'p2', 'p3', 'p4', 'p5', 'p7', 'p8']);
    expect(cells()[1]!.dataset.stack).toBe('burst-open');
  });

  it.each([
    ['right steps over a folded stack as one cell', 'p0', 'ArrowRight', 'p2'],
    ['and on past it', 'p2', 'ArrowRight', 'p4'],
    ['down keeps the column of the folded list', 'p0', 'ArrowDown', 'p7'],
    ['up from the second row', 'p8', 'ArrowUp', 'p2'],
    ['End is the last shown photo', 'p0', 'End', 'p8'],
    ['from a frame folded away, on from its stack', 'p3', 'ArrowRight', 'p4'],
    ['and back from its stack', 'p3', 'ArrowLeft', 'p0'],
  ])('%s', (_, from, key, to) => {
    goTo(from);
    renderWithProviders(<GridView />);
    press(key);
    expect(LIST[useCullingStore.getState().currentAssetIndex]).toBe(to);
    expect(current()).toBe(to);
  });

  it('marks the folded stack current while its photo on screen is folded away', () => {
    goTo('p3');
    renderWithProviders(<GridView />);
    expect(current()).toBe('p2');
  });

  it('selects the shown frames only with Shift and Ctrl+A', () => {
    renderWithProviders(<GridView />);
    press('ArrowRight', { shiftKey: true });
    press('ArrowRight', { shiftKey: true });
    expect([...useSelectionStore.getState().ids]).toEqual(['p0', 'p2', 'p4']);

    fireEvent.click(cells()[4]!, { shiftKey: true });
    expect([...useSelectionStore.getState().ids]).toEqual(['p0', 'p2', 'p4', 'p5', 'p7']);

    press('a', { code: 'KeyA', ctrlKey: true });
    expect([...useSelectionStore.getState().ids].sort()).toEqual(['p0', 'p2', 'p4', 'p5', 'p7', 'p8']);
  });
});
