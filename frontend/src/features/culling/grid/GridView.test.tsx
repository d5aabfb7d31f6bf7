import { act, fireEvent, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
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
