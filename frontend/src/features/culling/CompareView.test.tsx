import { act, fireEvent, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { COMPARE_START, useCompareStore } from '../../stores/compare';
import { cullingStart, useCullingStore } from '../../stores/culling';
import { UI_START, useUiStore } from '../../stores/ui';
import type { PhotoAsset } from '../../records/library';
import { renderWithProviders } from '../../testing/render';
import { loadList } from '../../testing/records';
import { CompareView } from './CompareView';
import { registerCompareActions } from './logic/compare';

const compare = () => useCompareStore.getState();
const panes = () => screen.getAllByTestId('compare-pane');
const paneImage = (pane: HTMLElement) =>
  pane.querySelector<HTMLImageElement>('[data-testid="viewer-image"], [data-testid="compare-zoomed-image"]');

function compareList(count: number, open: number, fields: Partial<PhotoAsset> = {}) {
  const ids = Array.from({ length: count }, (_, i) => `p${i}`);
  act(() => {
    useCullingStore.getState().setActiveFolderId('f1');
    loadList(useCullingStore, ids, 0, fields);
    compare().openCompare(ids.slice(0, open));
  });
}

let unregister = () => {};
beforeEach(() => {
  useCullingStore.setState(cullingStart());
  useUiStore.setState(UI_START);
  useCompareStore.setState(COMPARE_START);
  unregister = registerCompareActions({ store: useCullingStore, tellNothingToCompare: () => {} });
});
afterEach(() => unregister());

describe('the compare view', () => {
  it('shows four photos in a 2 × 2 grid at pane-sized renditions, with the reference marked and the cut told', () => {
    compareList(6, 6);
    act(() => compare().toggleReference());
    renderWithProviders(<CompareView />);
    expect(panes().map((pane) => paneImage(pane)?.dataset.assetId)).toEqual(['p0', 'p1', 'p2', 'p3']);
    expect(paneImage(panes()[0]!)?.src).toMatch(/\?fit=\d+x\d+$/);
    expect(panes()[0]!.parentElement!.className).toContain('grid-cols-2 grid-rows-2');
    expect(screen.getByTestId('compare-cut').textContent).toBe('Comparing the first 4 of 6 photos');
    expect(screen.getAllByTestId('compare-reference')).toHaveLength(1);
    expect(panes()[0]!.dataset.reference).toBe('true');
  });

  it('without any preview says so, and each pane tells what it waits for', () => {
    compareList(3, 3, { mediaType: 'raw', absolutePath: '/photos/x.cr3' });
    renderWithProviders(<CompareView />);
    expect(screen.getByTestId('compare-no-previews').textContent).toContain('None of these photos has a preview yet');
    expect(screen.getAllByTestId('compare-placeholder').map((p) => p.textContent)).toEqual([
      'p0.jpgRAW — extracting preview...',
      'p1.jpgRAW — extracting preview...',
      'p2.jpgRAW — extracting preview...',
    ]);
  });

  it('zooms every pane at once from the wheel over one, showing the full preview, and only that pane once unsynced', () => {
    compareList(3, 2);
    renderWithProviders(<CompareView />);
    fireEvent.wheel(panes()[1]!, { deltaY: -100 });
    expect(panes().map((pane) => paneImage(pane)?.dataset.testid)).toEqual(['compare-zoomed-image', 'compare-zoomed-image']);
    expect(paneImage(panes()[0]!)?.src).not.toContain('?fit=');
    expect(paneImage(panes()[0]!)?.style.transform).toContain('scale(1.2)');
    expect(screen.getByTestId('compare-zoom').textContent).toBe('120%');
    fireEvent.click(screen.getByTestId('compare-sync'));
    fireEvent.doubleClick(panes()[0]!);
    expect(panes().map((pane) => paneImage(pane)?.dataset.testid)).toEqual(['viewer-image', 'compare-zoomed-image']);
  });

  it('makes a clicked pane the active one', () => {
    compareList(3, 3);
    renderWithProviders(<CompareView />);
    fireEvent.mouseDown(panes()[2]!);
    expect(compare().activePane).toBe(2);
    expect(panes()[2]!.dataset.active).toBe('true');
  });
});
