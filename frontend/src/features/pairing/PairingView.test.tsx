import { act, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setServices, type DragDropEvent } from '../../bridge';
import { unavailableServices } from '../../bridge/services-unavailable';
import { PAIRING_START, usePairingStore } from '../../stores/pairing';
import { fakeServices, type FakeServices } from '../../testing/fakeServices';
import { renderWithProviders } from '../../testing/render';
import { PairingView } from './PairingView';
import { SCAN } from './testing';

let services: FakeServices;
beforeEach(() => {
  services = fakeServices();
  setServices(services);
  usePairingStore.setState(PAIRING_START);
});
afterEach(() => {
  setServices(unavailableServices);
  vi.restoreAllMocks();
});

const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;

describe('the folder step', () => {
  it('enables matching only with both folders', () => {
    renderWithProviders(<PairingView />);
    expect(button('Start matching').disabled).toBe(true);
    act(() => usePairingStore.getState().setFolder('raw', '/shoot/raw'));
    expect(button('Start matching').disabled).toBe(true);
    act(() => usePairingStore.getState().setFolder('jpeg', '/shoot/jpeg'));
    expect(button('Start matching').disabled).toBe(false);
    expect(screen.getByTitle('/shoot/raw').textContent).toBe('/shoot/raw');
    expect(screen.getAllByText('Click to change')).toHaveLength(2);
  });

  it('highlights the zone under a drag, from the shell positions in physical pixels', () => {
    let handler: (event: DragDropEvent) => void = () => {};
    vi.mocked(services.dragDrop.listen).mockImplementation((listener) => {
      handler = listener;
      return () => {};
    });
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
      const left = this.dataset.zone === 'raw' ? 0 : this.dataset.zone === 'jpeg' ? 320 : -1000;
      return { left, top: 0, right: left + 300, bottom: 200 } as DOMRect;
    });
    vi.stubGlobal('devicePixelRatio', 2);
    renderWithProviders(<PairingView />);
    act(() => handler({ type: 'enter', paths: ['/x'], position: { x: 700, y: 100 } }));
    const jpegZone = screen.getByText('JPEG folder').closest('button')!;
    expect(within(jpegZone).getByText('Release to use this folder')).toBeTruthy();
    act(() => handler({ type: 'over', position: { x: 620, y: 100 } }));
    expect(screen.queryByText('Release to use this folder')).toBeNull();
    vi.unstubAllGlobals();
  });

  it('changes the hint with the direction', () => {
    renderWithProviders(<PairingView />);
    expect(screen.getByText(/Use JPEGs as reference/)).toBeTruthy();
    fireEvent.click(screen.getByRole('radio', { name: 'RAW → Find JPEG' }));
    expect(screen.getByText(/Use RAWs as reference/)).toBeTruthy();
  });
});

describe('the match results', () => {
  function showResults(scan = SCAN, direction: 'jpeg_to_raw' | 'raw_to_jpeg' = 'jpeg_to_raw') {
    usePairingStore.setState({ rawDir: '/raw', jpegDir: '/jpeg', direction });
    usePairingStore.getState().showScan(scan);
    renderWithProviders(<PairingView />);
  }
  const rows = () => screen.getAllByRole('row').slice(1);

  it('lists the items, filters them and offers the copy', () => {
    showResults();
    expect(screen.getByRole('columnheader', { name: 'Matched RAW' })).toBeTruthy();
    expect(rows().map((row) => row.textContent)).toEqual(['a.jpga.cr3Matched', 'b.jpg—Missing', 'c.jpgc.nefMatched']);
    expect(screen.getByTitle('/raw/c.nef')).toBeTruthy();
    fireEvent.click(screen.getByRole('radio', { name: 'Missing' }));
    expect(rows().map((row) => row.textContent)).toEqual(['b.jpg—Missing']);
    expect(button('Copy matched files').disabled).toBe(false);
    expect(screen.queryByText('No matched files to copy')).toBeNull();
  });

  it('warns and offers no copy when nothing matched', () => {
    showResults({ ...SCAN, matchedCount: 0, missingCount: 1, totalReference: 1, items: [SCAN.items[1]!] }, 'raw_to_jpeg');
    expect(screen.getByRole('columnheader', { name: 'Matched JPEG' })).toBeTruthy();
    expect(screen.getByRole('alert').textContent).toBe('No matched files to copy');
    expect(screen.queryByRole('button', { name: 'Copy matched files' })).toBeNull();
    fireEvent.click(screen.getByRole('radio', { name: 'Matched' }));
    expect(screen.getByText('No items for this filter')).toBeTruthy();
  });

  it('returns to empty folders when the direction changes', () => {
    showResults();
    fireEvent.click(screen.getByRole('radio', { name: 'RAW → Find JPEG' }));
    expect(screen.getAllByText('Click to select, or drop a folder here')).toHaveLength(2);
    expect(usePairingStore.getState()).toMatchObject({ rawDir: '', jpegDir: '', step: 0 });
  });
});

describe('the copy summary', () => {
  it.each([
    [{ copied: 3, skipped: 1, failed: 0 }, 'Copy complete', false],
    [{ copied: 3, skipped: 1, failed: 1 }, 'Copy finished with some failures', true],
  ])('%j shows %s', (counts, heading, partial) => {
    usePairingStore.getState().showScan(SCAN);
    usePairingStore.getState().showCopy({ ...counts, targetDir: '/home/ann/Delivery/' });
    renderWithProviders(<PairingView />);
    expect(screen.getByRole('heading', { level: 2 }).textContent).toBe(heading);
    expect(screen.getByText('3 matched files were written to the output folder')).toBeTruthy();
    expect(screen.getByText('Delivery')).toBeTruthy();
    expect(screen.getByTitle('/home/ann/Delivery/')).toBeTruthy();
    expect(screen.getByTestId('failed-count').className.includes('text-reject')).toBe(partial);
    fireEvent.click(button('Back'));
    expect(usePairingStore.getState().step).toBe(1);
  });
});

describe('leaving the workflow', () => {
  it('keeps the chosen folders for the way back, and forgets a drag in progress', () => {
    const { unmount } = renderWithProviders(<PairingView />);
    act(() => {
      usePairingStore.getState().setFolder('raw', '/raw');
      usePairingStore.getState().setFolder('jpeg', '/jpeg');
      usePairingStore.getState().setDropTarget('raw');
    });
    unmount();
    renderWithProviders(<PairingView />);
    expect(usePairingStore.getState()).toMatchObject({ rawDir: '/raw', jpegDir: '/jpeg', dropTarget: null });
    expect((screen.getByRole('button', { name: 'Start matching' }) as HTMLButtonElement).disabled).toBe(false);
  });
});
