// The pair workflow's records (kept with the other workflow records) and
// the view's own states.
import type { PairStatus } from '../../records/workflows';

export type { CopyMatchedResult, PairDirection, PairMatchItem, PairScanResult, PairStatus } from '../../records/workflows';

/** The two folder drop zones. */
export type FolderZone = 'raw' | 'jpeg';

export type StatusFilter = 'all' | PairStatus;

/** 0 select folders, 1 match results, 2 copy done. */
export type PairingStep = 0 | 1 | 2;
