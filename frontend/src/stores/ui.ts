// The UI store ("ui-store"): which workflow fills the window and which
// docks, panels and overlays are shown. The library dock's expanded state
// and the info panel's pin are kept in local storage across starts; every
// other field starts with the values below.
import { create } from 'zustand';
import { createJSONStorage, persist, type PersistOptions } from 'zustand/middleware';

export const WORKFLOWS = ['quick-select', 'pair-match', 'help'] as const;
export type Workflow = (typeof WORKFLOWS)[number];

/** How the culling screen shows the list: one photo large, a grid of cells, or photos side by side. */
export const CULLING_VIEWS = ['loupe', 'grid', 'compare'] as const;
export type CullingView = (typeof CULLING_VIEWS)[number];

/** The grid's cell sizes in CSS pixels (the picture's box): smallest, largest, start and one Ctrl +/− step. */
export const GRID_CELL = { min: 120, max: 400, start: 200, step: 40 } as const;

/** `size` held inside the grid's cell sizes, on a whole pixel. */
export function clampCellSize(size: number): number {
  if (!Number.isFinite(size)) return GRID_CELL.start;
  return Math.round(Math.min(GRID_CELL.max, Math.max(GRID_CELL.min, size)));
}

export interface UiFields {
  activeWorkflow: Workflow;
  /** Library dock expanded. */
  leftDockExpanded: boolean;
  /** Top menu bar always shown. */
  topMenuPinned: boolean;
  /** Info panel always shown. */
  rightPanelPinned: boolean;
  /** Full-screen detail view shown. */
  detailViewOpen: boolean;
  /** The detail view keeps its zoom and position from photo to photo. */
  detailZoomLocked: boolean;
  commandPaletteOpen: boolean;
  preferencesOpen: boolean;
  /** The keyboard sheet (every binding, grouped) shown. */
  shortcutSheetOpen: boolean;
  cullingView: CullingView;
  /** The loupe was opened from the grid: Esc goes back to it. */
  loupeFromGrid: boolean;
  /** The grid's cell size in CSS pixels, kept across starts. */
  gridCellSize: number;
  /** Per folder id, the photo (its position in the list) at the grid's top-left corner. */
  gridTop: Readonly<Record<string, number>>;
}

export interface UiOperations {
  setActiveWorkflow(workflow: Workflow): void;
  toggleLeftDock(): void;
  setLeftDockExpanded(expanded: boolean): void;
  toggleTopMenuPin(): void;
  toggleRightPanelPin(): void;
  openDetailView(): void;
  closeDetailView(): void;
  toggleDetailZoomLock(): void;
  toggleCommandPalette(): void;
  setCommandPaletteOpen(open: boolean): void;
  togglePreferences(): void;
  setPreferencesOpen(open: boolean): void;
  setShortcutSheetOpen(open: boolean): void;
  /** Shows the list as `view`; the detail view closes. */
  setCullingView(view: CullingView): void;
  /** Opens the loupe from the grid, so that Esc returns to it. */
  openLoupeFromGrid(): void;
  /** Sets the grid's cell size, held between GRID_CELL.min and .max. */
  setGridCellSize(size: number): void;
  /** Remembers the photo at the grid's top-left corner for `folderId`. */
  setGridTop(folderId: string, index: number): void;
}

export type UiState = UiFields & UiOperations;

/** The start values of every field. */
export const UI_START: UiFields = {
  activeWorkflow: 'quick-select',
  leftDockExpanded: false,
  topMenuPinned: false,
  rightPanelPinned: false,
  detailViewOpen: false,
  detailZoomLocked: false,
  commandPaletteOpen: false,
  preferencesOpen: false,
  shortcutSheetOpen: false,
  cullingView: 'loupe',
  loupeFromGrid: false,
  gridCellSize: GRID_CELL.start,
  gridTop: {},
};

/** The local-storage key of the fields kept across starts. */
export const UI_LAYOUT_KEY = 'ui-layout';

type KeptFields = Pick<UiFields, 'leftDockExpanded' | 'rightPanelPinned' | 'gridCellSize'>;

/** Keeps the dock and pin fields and the cell size; a stored value of another type leaves the start value. */
const keepLayout: PersistOptions<UiState, KeptFields> = {
  name: UI_LAYOUT_KEY,
  storage: createJSONStorage(() => localStorage),
  partialize: ({ leftDockExpanded, rightPanelPinned, gridCellSize }) => ({ leftDockExpanded, rightPanelPinned, gridCellSize }),
  merge: (stored, current) => {
    const kept = { ...current };
    const record = typeof stored === 'object' && stored !== null ? (stored as Record<string, unknown>) : {};
    if (typeof record.leftDockExpanded === 'boolean') kept.leftDockExpanded = record.leftDockExpanded;
    if (typeof record.rightPanelPinned === 'boolean') kept.rightPanelPinned = record.rightPanelPinned;
    if (typeof record.gridCellSize === 'number') kept.gridCellSize = clampCellSize(record.gridCellSize);
    return kept;
  },
};

/** The UI store; every operation sets or flips one field (the view's operations a few together). */
export const useUiStore = create<UiState>()(
  persist(
    (set) => ({
      ...UI_START,
      setActiveWorkflow: (activeWorkflow) => set({ activeWorkflow }),
      toggleLeftDock: () => set((state) => ({ leftDockExpanded: !state.leftDockExpanded })),
      setLeftDockExpanded: (leftDockExpanded) => set({ leftDockExpanded }),
      toggleTopMenuPin: () => set((state) => ({ topMenuPinned: !state.topMenuPinned })),
      toggleRightPanelPin: () => set((state) => ({ rightPanelPinned: !state.rightPanelPinned })),
      openDetailView: () => set({ detailViewOpen: true }),
      closeDetailView: () => set({ detailViewOpen: false }),
      toggleDetailZoomLock: () => set((state) => ({ detailZoomLocked: !state.detailZoomLocked })),
      toggleCommandPalette: () => set((state) => ({ commandPaletteOpen: !state.commandPaletteOpen })),
      setCommandPaletteOpen: (commandPaletteOpen) => set({ commandPaletteOpen }),
      togglePreferences: () => set((state) => ({ preferencesOpen: !state.preferencesOpen })),
      setPreferencesOpen: (preferencesOpen) => set({ preferencesOpen }),
      setShortcutSheetOpen: (shortcutSheetOpen) => set({ shortcutSheetOpen }),
      setCullingView: (cullingView) => set({ cullingView, loupeFromGrid: false, detailViewOpen: false }),
      openLoupeFromGrid: () => set({ cullingView: 'loupe', loupeFromGrid: true, detailViewOpen: false }),
      setGridCellSize: (size) => set({ gridCellSize: clampCellSize(size) }),
      setGridTop: (folderId, index) =>
        set((state) => (state.gridTop[folderId] === index ? state : { gridTop: { ...state.gridTop, [folderId]: index } })),
    }),
    keepLayout,
  ),
);
