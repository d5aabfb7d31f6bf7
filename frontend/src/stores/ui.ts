// The UI store ("ui-store"): which workflow fills the window and which
// docks, panels and overlays are shown. The library dock's expanded state
// and the info panel's pin are kept in local storage across starts; every
// other field starts with the values below.
import { create } from 'zustand';
import { createJSONStorage, persist, type PersistOptions } from 'zustand/middleware';

export const WORKFLOWS = ['quick-select', 'pair-match', 'help'] as const;
export type Workflow = (typeof WORKFLOWS)[number];

/** How the culling screen shows the photos: one large, a grid, or side by side. */
export const CULLING_VIEWS = ['loupe', 'grid', 'compare'] as const;
export type CullingView = (typeof CULLING_VIEWS)[number];

export interface UiFields {
  activeWorkflow: Workflow;
  cullingView: CullingView;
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
}

export interface UiOperations {
  setActiveWorkflow(workflow: Workflow): void;
  setCullingView(view: CullingView): void;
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
}

export type UiState = UiFields & UiOperations;

/** The start values of every field. */
export const UI_START: UiFields = {
  activeWorkflow: 'quick-select',
  cullingView: 'loupe',
  leftDockExpanded: false,
  topMenuPinned: false,
  rightPanelPinned: false,
  detailViewOpen: false,
  detailZoomLocked: false,
  commandPaletteOpen: false,
  preferencesOpen: false,
  shortcutSheetOpen: false,
};

/** The local-storage key of the fields kept across starts. */
export const UI_LAYOUT_KEY = 'ui-layout';

type KeptFields = Pick<UiFields, 'leftDockExpanded' | 'rightPanelPinned'>;

/** Keeps the dock and pin fields; a stored value that is not a boolean leaves the start value. */
const keepLayout: PersistOptions<UiState, KeptFields> = {
  name: UI_LAYOUT_KEY,
  storage: createJSONStorage(() => localStorage),
  partialize: ({ leftDockExpanded, rightPanelPinned }) => ({ leftDockExpanded, rightPanelPinned }),
  merge: (stored, current) => {
    const kept = { ...current };
    const record = typeof stored === 'object' && stored !== null ? (stored as Record<string, unknown>) : {};
    if (typeof record.leftDockExpanded === 'boolean') kept.leftDockExpanded = record.leftDockExpanded;
    if (typeof record.rightPanelPinned === 'boolean') kept.rightPanelPinned = record.rightPanelPinned;
    return kept;
  },
};

/** The UI store; every operation sets or flips one field. */
export const useUiStore = create<UiState>()(
  persist(
    (set) => ({
      ...UI_START,
      setActiveWorkflow: (activeWorkflow) => set({ activeWorkflow }),
      setCullingView: (cullingView) => set({ cullingView }),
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
    }),
    keepLayout,
  ),
);
