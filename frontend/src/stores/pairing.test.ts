import { beforeEach, describe, expect, it } from 'vitest';
import { SCAN } from '../features/pairing/testing';
import { PAIRING_START, usePairingStore } from './pairing';

const state = () => usePairingStore.getState();

/** A store at the copy summary, with everything filled in. */
function atCopySummary(direction: 'jpeg_to_raw' | 'raw_to_jpeg' = 'raw_to_jpeg') {
  usePairingStore.setState({ ...PAIRING_START, direction, rawDir: '/raw', jpegDir: '/jpeg' });
  state().showScan(SCAN);
  state().setFilter('missing');
  state().setDropTarget('jpeg');
  state().showCopy({ copied: 2, skipped: 0, failed: 0, targetDir: '/out' });
}

const EMPTIED = {
  rawDir: '',
  jpegDir: '',
  scanResult: null,
  copyResult: null,
  filter: 'all',
  dropTarget: null,
  step: 0,
};

beforeEach(() => usePairingStore.setState(PAIRING_START));

describe('starting over', () => {
  it('empties the folders and results, shows all items again and returns to step 0, keeping the direction', () => {
    atCopySummary('raw_to_jpeg');
    state().startOver();
    expect(state()).toMatchObject({ ...EMPTIED, direction: 'raw_to_jpeg' });
  });

  it.each([
    [1, 'raw_to_jpeg'],
    [2, 'jpeg_to_raw'],
  ] as const)('happens on a direction change at step %i', (step, direction) => {
    atCopySummary(direction === 'raw_to_jpeg' ? 'jpeg_to_raw' : 'raw_to_jpeg');
    if (step === 1) state().backToResults();
    state().setDirection(direction);
    expect(state()).toMatchObject({ ...EMPTIED, direction });
  });

  it('keeps a running command loading, and marks the session so its answer is dropped', () => {
    atCopySummary();
    state().setLoading(true);
    const before = state().session;
    state().setDirection('jpeg_to_raw');
    expect(state().loading).toBe(true);
    expect(state().session).toBeGreaterThan(before);
  });
});

describe('results', () => {
  it('a new scan drops the copy result and the filter', () => {
    atCopySummary();
    state().setFilter('matched');
    state().showScan({ ...SCAN, matchedCount: 1 });
    expect(state()).toMatchObject({ copyResult: null, filter: 'all', step: 1, scanResult: { matchedCount: 1 } });
  });

  it('going back from the summary keeps both results', () => {
    atCopySummary();
    state().backToResults();
    expect(state().step).toBe(1);
    expect(state().scanResult).toBe(SCAN);
    expect(state().copyResult).not.toBeNull();
  });
});
