// The UI store ("ui-store"): which workflow fills the window and which
// docks, panels and overlays are shown. Not persisted: every start begins
// with the values below.
import { create } from 'zustand';

export const WORKFLOWS = ['quick-select', 'pair-match', 'help'] as const;
export type Workflow = (typeof WORKFLOWS)[number];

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
  commandPaletteOpen: boolean;
  preferencesOpen: boolean;
  /** Flipped by the View menu only; no view reads it. */
  leftSidebarVisible: boolean;
  /** Flipped by the View menu only; no view reads it. */
  rightSidebarVisible: boolean;
}

export interface UiOperations {
  setActiveWorkflow(workflow: Workflow): void;
  toggleLeftDock(): void;
  setLeftDockExpanded(expanded: boolean): void;
  toggleTopMenuPin(): void;
  toggleRightPanelPin(): void;
  openDetailView(): void;
  closeDetailView(): void;
  toggleCommandPalette(): void;
  setCommandPaletteOpen(open: boolean): void;
  togglePreferences(): void;
  setPreferencesOpen(open: boolean): void;
  toggleLeftSidebar(): void;
  toggleRightSidebar(): void;
}

export type UiState = UiFields & UiOperations;

/** The start values of every field. */
export const UI_START: UiFields = {
  activeWorkflow: 'quick-select',
  leftDockExpanded: false,
  topMenuPinned: false,
  rightPanelPinned: false,
  detailViewOpen: false,
  commandPaletteOpen: false,
  preferencesOpen: false,
  leftSidebarVisible: true,
  rightSidebarVisible: true,
};

/** The UI store; every operation sets or flips one field. */
export const useUiStore = create<UiState>()((set) => ({
  ...UI_START,
  setActiveWorkflow: (activeWorkflow) => set({ activeWorkflow }),
  toggleLeftDock: () => set((state) => ({ leftDockExpanded: !state.leftDockExpanded })),
  setLeftDockExpanded: (leftDockExpanded) => set({ leftDockExpanded }),
  toggleTopMenuPin: () => set((state) => ({ topMenuPinned: !state.topMenuPinned })),
  toggleRightPanelPin: () => set((state) => ({ rightPanelPinned: !state.rightPanelPinned })),
  openDetailView: () => set({ detailViewOpen: true }),
  closeDetailView: () => set({ detailViewOpen: false }),
  toggleCommandPalette: () => set((state) => ({ commandPaletteOpen: !state.commandPaletteOpen })),
  setCommandPaletteOpen: (commandPaletteOpen) => set({ commandPaletteOpen }),
  togglePreferences: () => set((state) => ({ preferencesOpen: !state.preferencesOpen })),
  setPreferencesOpen: (preferencesOpen) => set({ preferencesOpen }),
  toggleLeftSidebar: () => set((state) => ({ leftSidebarVisible: !state.leftSidebarVisible })),
  toggleRightSidebar: () => set((state) => ({ rightSidebarVisible: !state.rightSidebarVisible })),
}));
