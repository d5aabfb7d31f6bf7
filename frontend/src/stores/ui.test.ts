import { beforeEach, describe, expect, it } from 'vitest';
import { UI_LAYOUT_KEY, UI_START, useUiStore, type UiFields, type UiOperations } from './ui';

beforeEach(() => useUiStore.setState(UI_START));

describe('the UI store', () => {
  it('starts with the quick-select workflow and everything closed', () => {
    const { activeWorkflow, leftDockExpanded, topMenuPinned, preferencesOpen, shortcutSheetOpen } = useUiStore.getState();
    expect({ activeWorkflow, leftDockExpanded, topMenuPinned, preferencesOpen, shortcutSheetOpen }).toEqual({
      activeWorkflow: 'quick-select',
      leftDockExpanded: false,
      topMenuPinned: false,
      preferencesOpen: false,
      shortcutSheetOpen: false,
    });
  });

  type Flip = [keyof UiOperations, keyof UiFields];
  it.each<Flip>([
    ['toggleLeftDock', 'leftDockExpanded'],
    ['toggleTopMenuPin', 'topMenuPinned'],
    ['toggleRightPanelPin', 'rightPanelPinned'],
    ['toggleDetailZoomLock', 'detailZoomLocked'],
    ['toggleCommandPalette', 'commandPaletteOpen'],
    ['togglePreferences', 'preferencesOpen'],
  ])('%s flips %s and flips it back, touching nothing else', (operation, field) => {
    const before = useUiStore.getState()[field];
    (useUiStore.getState()[operation] as () => void)();
    const after = useUiStore.getState();
    expect(after[field]).toBe(!before);
    for (const other of Object.keys(UI_START) as (keyof UiFields)[])
      if (other !== field) expect(after[other], other).toBe(UI_START[other]);
    (useUiStore.getState()[operation] as () => void)();
    expect(useUiStore.getState()[field]).toBe(before);
  });

  it.each<[string, (s: UiOperations) => void, Partial<UiFields>]>([
    ['setActiveWorkflow', (s) => s.setActiveWorkflow('help'), { activeWorkflow: 'help' }],
    ['setLeftDockExpanded', (s) => s.setLeftDockExpanded(true), { leftDockExpanded: true }],
    ['openDetailView', (s) => s.openDetailView(), { detailViewOpen: true }],
    ['setCommandPaletteOpen', (s) => s.setCommandPaletteOpen(true), { commandPaletteOpen: true }],
    ['setPreferencesOpen', (s) => s.setPreferencesOpen(true), { preferencesOpen: true }],
  ])('%s sets its field, and setting it twice keeps it', (_, operation, expected) => {
    operation(useUiStore.getState());
    operation(useUiStore.getState());
    expect(useUiStore.getState()).toMatchObject(expected);
  });

  it('closes the detail view it opened', () => {
    useUiStore.getState().openDetailView();
    useUiStore.getState().closeDetailView();
    expect(useUiStore.getState().detailViewOpen).toBe(false);
  });

  it('keeps the dock, the panel pin and the grid cell size across starts, and nothing else', () => {
    useUiStore.getState().toggleLeftDock();
    useUiStore.getState().toggleRightPanelPin();
    useUiStore.getState().toggleTopMenuPin();
    useUiStore.getState().openDetailView();
    useUiStore.getState().setCullingView('grid');
    useUiStore.getState().setGridCellSize(280);
    expect(JSON.parse(localStorage.getItem(UI_LAYOUT_KEY)!).state).toEqual({
      leftDockExpanded: true,
      rightPanelPinned: true,
      gridCellSize: 280,
    });

    useUiStore.setState(UI_START);
    localStorage.setItem(UI_LAYOUT_KEY, JSON.stringify({ state: { leftDockExpanded: true, rightPanelPinned: true }, version: 0 }));
    void useUiStore.persist.rehydrate();
    expect(useUiStore.getState()).toMatchObject({ leftDockExpanded: true, rightPanelPinned: true, topMenuPinned: false, detailViewOpen: false });
  });

  it.each([
    ['values of the wrong type', { state: { leftDockExpanded: 'yes', rightPanelPinned: 1 }, version: 0 }],
    ['no state', { version: 0 }],
    ['not an object', 7],
  ])('starts with the start values when the stored layout has %s', (_, stored) => {
    useUiStore.setState(UI_START);
    localStorage.setItem(UI_LAYOUT_KEY, JSON.stringify(stored));
    void useUiStore.persist.rehydrate();
    expect(useUiStore.getState()).toMatchObject({ leftDockExpanded: false, rightPanelPinned: false });
  });

  it.each([
    ['a size inside the range', 280, 280],
    ['below the smallest', 10, 120],
    ['above the largest', 5000, 400],
    ['not a number', Number.NaN, 200],
  ])('holds the grid cell size inside its range: %s', (_, given, kept) => {
    useUiStore.getState().setGridCellSize(given);
    expect(useUiStore.getState().gridCellSize).toBe(kept);
    useUiStore.setState(UI_START);
    localStorage.setItem(UI_LAYOUT_KEY, JSON.stringify({ state: { gridCellSize: given }, version: 0 }));
    void useUiStore.persist.rehydrate();
    expect(useUiStore.getState().gridCellSize).toBe(Number.isNaN(given) ? 200 : kept);
  });

  it('opening the loupe from the grid closes the detail view and remembers the way back; choosing a view forgets it', () => {
    useUiStore.getState().openDetailView();
    useUiStore.getState().openLoupeFromGrid();
    expect(useUiStore.getState()).toMatchObject({ cullingView: 'loupe', loupeFromGrid: true, detailViewOpen: false });
    useUiStore.getState().setCullingView('grid');
    expect(useUiStore.getState()).toMatchObject({ cullingView: 'grid', loupeFromGrid: false });
  });
});
