// The pairing view's state: direction, the two folders, the scan and copy
// results, the status filter, the zone under a drag and the step shown. Not
// persisted; kept while another workflow is shown.
import { create } from 'zustand';
import type { CopyMatchedResult, PairDirection, PairScanResult, PairStatus } from '../records/workflows';

/** The two folder drop zones. */
export type FolderZone = 'raw' | 'jpeg';

export type StatusFilter = 'all' | PairStatus;

/** 0 select folders, 1 match results, 2 copy done. */
export type PairingStep = 0 | 1 | 2;

export interface PairingFields {
  direction: PairDirection;
  rawDir: string;
  jpegDir: string;
  /** A pairing scan or a copy is running. */
  loading: boolean;
  scanResult: PairScanResult | null;
  copyResult: CopyMatchedResult | null;
  filter: StatusFilter;
  dropTarget: FolderZone | null;
  step: PairingStep;
  /** Grows at every start over, so that work begun before it can tell its answer is stale. */
  session: number;
}

export interface PairingOperations {
  /** Back to the start values, keeping the direction (and a running command's loading flag). */
  startOver(): void;
  /** Starts over with `direction`. */
  setDirection(direction: PairDirection): void;
  setFolder(zone: FolderZone, path: string): void;
  setDropTarget(zone: FolderZone | null): void;
  setFilter(filter: StatusFilter): void;
  setLoading(loading: boolean): void;
  /** Keeps a scan result, drops any copy result, shows all items and goes to step 1. */
  showScan(result: PairScanResult): void;
  /** Keeps a copy result and goes to step 2. */
  showCopy(result: CopyMatchedResult): void;
  /** Back from the copy summary to the match results. */
  backToResults(): void;
}

export type PairingState = PairingFields & PairingOperations;

export const PAIRING_START: PairingFields = {
  direction: 'jpeg_to_raw',
  rawDir: '',
  jpegDir: '',
  loading: false,
  scanResult: null,
  copyResult: null,
  filter: 'all',
  dropTarget: null,
  step: 0,
  session: 0,
};

/** What starting over leaves: no folders, no results, filter "all", no drop target, step 0. */
function startedOver(state: PairingFields, direction: PairDirection): PairingFields {
  return { ...PAIRING_START, direction, loading: state.loading, session: state.session + 1 };
}

export const usePairingStore = create<PairingState>()((set) => ({
  ...PAIRING_START,
  startOver: () => set((state) => startedOver(state, state.direction)),
  setDirection: (direction) => set((state) => startedOver(state, direction)),
  setFolder: (zone, path) => set(zone === 'raw' ? { rawDir: path } : { jpegDir: path }),
  setDropTarget: (dropTarget) => set({ dropTarget }),
  setFilter: (filter) => set({ filter }),
  setLoading: (loading) => set({ loading }),
  showScan: (scanResult) => set({ scanResult, copyResult: null, filter: 'all', step: 1 }),
  showCopy: (copyResult) => set({ copyResult, step: 2 }),
  backToResults: () => set({ step: 1 }),
}));
