// The compare store: the photos side by side in the compare view, which
// pane is active, which one is locked as the reference, and the zoom of
// each pane (one zoom for all while they are synced). Stepping replaces
// the panes that are not the reference with the previous or next photos
// of the list, so the reference stays while the candidates change.
import { create } from 'zustand';
import { FIT } from '../lib/zoom';
import { useUiStore } from './ui';

/** The fewest and most photos compared at once. */
export const MIN_PANES = 2;
export const MAX_PANES = 4;

/** A pane's zoom (FIT or a scale factor) and pan offset in CSS pixels. */
export interface PaneZoom {
  zoom: number;
  pan: { x: number; y: number };
}

export const FIT_ZOOM: PaneZoom = { zoom: FIT, pan: { x: 0, y: 0 } };

export interface CompareFields {
  /** The photo id of each pane, in order; empty while nothing is compared. */
  paneIds: string[];
  activePane: number;
  /** The pane locked as the reference; null when none is. */
  referencePane: number | null;
  /** Zoom and pan are the same in every pane. */
  synced: boolean;
  /** The zoom of each pane. */
  zooms: PaneZoom[];
  /** How many photos were asked for when more than MAX_PANES were; null otherwise. */
  cutFrom: number | null;
  /** The direction of the last step, for painting ahead. */
  direction: 1 | -1;
}

export interface CompareOperations {
  /**
   * Compares the photos `ids` (repeats dropped) and shows the compare view:
   * the first MAX_PANES when more are given (cutFrom tells how many were),
   * the first pane active, no reference, synced at fit. Fewer than
   * MIN_PANES distinct ids change nothing and answer false.
   */
  openCompare(ids: readonly string[]): boolean;
  /** Forgets the compared photos (the view is left by the caller). */
  clearCompare(): void;
  /** Makes the pane `by` places on active, round the panes. */
  moveActivePane(by: number): void;
  setActivePane(pane: number): void;
  /** Locks the active pane as the reference, or unlocks it when it is the reference. */
  toggleReference(): void;
  /**
   * Makes the active pane's photo the reference: without a reference the
   * active pane is locked; otherwise it and the reference pane swap photos
   * and the active pane follows its photo into the reference pane.
   */
  promoteActive(): void;
  /** Turns the sync of zoom and pan on (every pane takes the active pane's zoom) or off. */
  toggleSync(): void;
  /** Sets the zoom of `pane`, and of every pane while synced. */
  setZoom(pane: number, zoom: PaneZoom): void;
  /**
   * Replaces the photos of the panes that are not the reference with the
   * previous (-1) or next (1) photos of `list`; false when there are none
   * that way (the list's end), and nothing changes.
   */
  step(direction: 1 | -1, list: readonly string[]): boolean;
}

export type CompareState = CompareFields & CompareOperations;

export const COMPARE_START: CompareFields = {
  paneIds: [],
  activePane: 0,
  referencePane: null,
  synced: true,
  zooms: [],
  cutFrom: null,
  direction: 1,
};

/** The panes whose photos a step replaces: all but the reference, in order. */
export function candidatePanes(state: Pick<CompareFields, 'paneIds' | 'referencePane'>): number[] {
  return state.paneIds.map((_, pane) => pane).filter((pane) => pane !== state.referencePane);
}

/**
 * The photos the candidate panes show after `pages` steps through `list`
 * (negative: backwards), one for each candidate pane; null when that goes
 * past the list's ends or the list has too few other photos. The
 * candidates run through the list without the reference photo, a page of
 * as many photos as there are candidate panes at a time; the last page
 * ends at the list's end, so every pane keeps a photo.
 */
export function candidatePage(
  state: Pick<CompareFields, 'paneIds' | 'referencePane'>,
  list: readonly string[],
  pages: number,
): string[] | null {
  const panes = candidatePanes(state);
  const reference = state.referencePane === null ? null : state.paneIds[state.referencePane];
  const others = reference === null ? list : list.filter((id) => id !== reference);
  const size = panes.length;
  if (size === 0 || others.length < size) return null;
  // Where the candidates stand now: the first one found in the list, less
  // its place among them; candidates the list does not hold stand before
  // its start, so that either step shows the first page.
  const found = panes.findIndex((pane) => others.includes(state.paneIds[pane] ?? ''));
  const start = found < 0 ? -size : others.indexOf(state.paneIds[panes[found]!]!) - found;
  const last = others.length - size;
  const from = Math.min(last, Math.max(0, start + pages * size));
  const page = others.slice(from, from + size);
  const same = page.every((id, i) => id === state.paneIds[panes[i]!]);
  return same ? null : page;
}

/** The photo id of the active pane while photos are compared; null otherwise. */
export function activeCompareId(state: Pick<CompareFields, 'paneIds' | 'activePane'>): string | null {
  return state.paneIds[state.activePane] ?? null;
}

const fitZooms = (count: number) => Array.from({ length: count }, () => FIT_ZOOM);

/** The compare store. */
export const useCompareStore = create<CompareState>((set, get) => ({
  ...COMPARE_START,
  openCompare: (ids) => {
    const distinct = [...new Set(ids)];
    if (distinct.length < MIN_PANES) return false;
    const paneIds = distinct.slice(0, MAX_PANES);
    set({
      ...COMPARE_START,
      paneIds,
      zooms: fitZooms(paneIds.length),
      cutFrom: distinct.length > MAX_PANES ? distinct.length : null,
    });
    useUiStore.getState().setCullingView('compare');
    return true;
  },
  clearCompare: () => set(COMPARE_START),
  moveActivePane: (by) => {
    const { paneIds, activePane } = get();
    if (paneIds.length === 0) return;
    set({ activePane: (((activePane + by) % paneIds.length) + paneIds.length) % paneIds.length });
  },
  setActivePane: (pane) => {
    if (Number.isInteger(pane) && pane >= 0 && pane < get().paneIds.length) set({ activePane: pane });
  },
  toggleReference: () => {
    const { paneIds, activePane, referencePane } = get();
    if (paneIds.length === 0) return;
    set({ referencePane: referencePane === activePane ? null : activePane });
  },
  promoteActive: () => {
    const { paneIds, activePane, referencePane, zooms } = get();
    if (paneIds.length === 0 || referencePane === activePane) return;
    if (referencePane === null) {
      set({ referencePane: activePane });
      return;
    }
    const swapped = [...paneIds];
    [swapped[activePane], swapped[referencePane]] = [paneIds[referencePane]!, paneIds[activePane]!];
    const swappedZooms = [...zooms];
    [swappedZooms[activePane], swappedZooms[referencePane]] = [zooms[referencePane]!, zooms[activePane]!];
    set({ paneIds: swapped, zooms: swappedZooms, activePane: referencePane });
  },
  toggleSync: () => {
    const { synced, zooms, activePane } = get();
    if (synced) set({ synced: false });
    else set({ synced: true, zooms: zooms.map(() => zooms[activePane] ?? FIT_ZOOM) });
  },
  setZoom: (pane, zoom) => {
    const { synced, zooms } = get();
    if (pane < 0 || pane >= zooms.length) return;
    set({ zooms: zooms.map((old, i) => (synced || i === pane ? zoom : old)) });
  },
  step: (direction, list) => {
    const state = get();
    const page = candidatePage(state, list, direction);
    if (!page) return false;
    const paneIds = [...state.paneIds];
    candidatePanes(state).forEach((pane, i) => (paneIds[pane] = page[i]!));
    set({ paneIds, direction });
    return true;
  },
}));
