// What every action is: its id, its label (a key of the string table), its
// group and its default keys (the core's table of built-in bindings). The
// shortcut editor, the command palette, the info panel's key hints and the
// native menu are all built from this one list; what an action does is
// registered under the same id in registry.ts.
import type { StringKey } from '../i18n/setup';
import { DEFAULT_BINDINGS, type ShortcutBinding } from '../queries/shortcuts';
import { ACTION, BURST_ACTION, COMPARE_ACTION, CULLING_ACTION, INGEST_ACTION, ORDER_ACTION, PROOFING_ACTION } from './ids';

export type ActionGroup = 'culling' | 'navigation' | 'library' | 'view' | 'settings';

/** How the command palette lists an action where it differs from the action itself. */
export interface PaletteShowing {
  /** The palette entry's id, which typed text is matched against as well as the label. */
  entry?: string;
  label?: StringKey;
  group?: ActionGroup;
  /** Listed before all others, in the order of this number. */
  lead?: number;
}

export interface ActionDescription {
  /** The action id, also the command id of its key bindings. */
  id: string;
  label: StringKey;
  group: ActionGroup;
  /** The built-in key bindings of the action; empty when it has none. */
  defaultKeys: readonly ShortcutBinding[];
  /** How the command palette lists it; false when it does not. */
  palette: PaletteShowing | false;
  /** The native menu's item for it, when the menu shows it. */
  menu?: { label?: StringKey; accelerator?: string };
}

type Described = Omit<ActionDescription, 'defaultKeys' | 'palette'> & { palette?: PaletteShowing | false };

// In the order the shortcut editor shows them within their group, and the
// palette after its lead entries. Every action is in the palette but the
// palette's own key, which would only close and open it again.
const DESCRIBED: readonly Described[] = [
  { id: CULLING_ACTION.keep, label: 'rating.keep', group: 'culling' },
  { id: CULLING_ACTION.maybe, label: 'rating.maybe', group: 'culling' },
  { id: CULLING_ACTION.reject, label: 'rating.reject', group: 'culling' },
  { id: CULLING_ACTION.clear, label: 'rating.clear', group: 'culling', menu: {} },
  { id: CULLING_ACTION.stars0, label: 'commands.stars0', group: 'culling', menu: {} },
  { id: CULLING_ACTION.stars1, label: 'commands.stars1', group: 'culling', menu: {} },
  { id: CULLING_ACTION.stars2, label: 'commands.stars2', group: 'culling', menu: {} },
  { id: CULLING_ACTION.stars3, label: 'commands.stars3', group: 'culling', menu: {} },
  { id: CULLING_ACTION.stars4, label: 'commands.stars4', group: 'culling', menu: {} },
  { id: CULLING_ACTION.stars5, label: 'commands.stars5', group: 'culling', menu: {} },
  { id: CULLING_ACTION.labelRed, label: 'commands.label.red', group: 'culling', menu: {} },
  { id: CULLING_ACTION.labelYellow, label: 'commands.label.yellow', group: 'culling', menu: {} },
  { id: CULLING_ACTION.labelGreen, label: 'commands.label.green', group: 'culling', menu: {} },
  { id: CULLING_ACTION.labelBlue, label: 'commands.label.blue', group: 'culling', menu: {} },
  { id: CULLING_ACTION.labelPurple, label: 'commands.label.purple', group: 'culling', menu: {} },
  { id: CULLING_ACTION.labelNone, label: 'commands.label.none', group: 'culling', menu: {} },
  // No menu accelerators for undo and redo: the desktop would take the keys
  // from text fields, where they undo typing.
  { id: CULLING_ACTION.undo, label: 'rating.undo', group: 'culling', menu: {} },
  { id: CULLING_ACTION.redo, label: 'rating.redo', group: 'culling', menu: {} },
  { id: BURST_ACTION.keepRejectRest, label: 'burst.keepRejectRest', group: 'culling' },
  { id: CULLING_ACTION.filterAll, label: 'commands.filter.all', group: 'culling', menu: {} },
  { id: CULLING_ACTION.filterKeep, label: 'commands.filter.keep', group: 'culling', menu: {} },
  { id: CULLING_ACTION.filterMaybe, label: 'commands.filter.maybe', group: 'culling', menu: {} },
  { id: CULLING_ACTION.filterReject, label: 'commands.filter.reject', group: 'culling', menu: {} },
  { id: CULLING_ACTION.filterUnrated, label: 'commands.filter.unrated', group: 'culling', menu: {} },
  { id: CULLING_ACTION.filterClient, label: 'commands.filter.clientSelected', group: 'culling', menu: {} },
  // The stars and label filters have no keys: every digit chord already rates or filters.
  { id: CULLING_ACTION.starsAny, label: 'commands.filter.starsAny', group: 'culling' },
  ...([1, 2, 3, 4, 5] as const).map((count): Described => ({
    id: CULLING_ACTION[`starsAtLeast${count}`],
    label: `commands.filter.starsAtLeast${count}`,
    group: 'culling',
  })),
  ...([1, 2, 3, 4, 5] as const).map((count): Described => ({
    id: CULLING_ACTION[`starsExactly${count}`],
    label: `commands.filter.starsExactly${count}`,
    group: 'culling',
  })),
  { id: CULLING_ACTION.labelsAny, label: 'commands.filter.labelsAny', group: 'culling' },
  { id: CULLING_ACTION.labelFilterRed, label: 'commands.filter.label.red', group: 'culling' },
  { id: CULLING_ACTION.labelFilterYellow, label: 'commands.filter.label.yellow', group: 'culling' },
  { id: CULLING_ACTION.labelFilterGreen, label: 'commands.filter.label.green', group: 'culling' },
  { id: CULLING_ACTION.labelFilterBlue, label: 'commands.filter.label.blue', group: 'culling' },
  { id: CULLING_ACTION.labelFilterPurple, label: 'commands.filter.label.purple', group: 'culling' },
  { id: CULLING_ACTION.labelFilterNone, label: 'commands.filter.label.none', group: 'culling' },
  { id: CULLING_ACTION.possiblyBlurry, label: 'commands.filter.possiblyBlurry', group: 'culling' },
  { id: CULLING_ACTION.next, label: 'preferences.shortcut.nextPhoto', group: 'navigation' },
  { id: CULLING_ACTION.prev, label: 'preferences.shortcut.prevPhoto', group: 'navigation' },
  { id: CULLING_ACTION.first, label: 'preferences.shortcut.firstPhoto', group: 'navigation' },
  { id: CULLING_ACTION.last, label: 'preferences.shortcut.lastPhoto', group: 'navigation' },
  { id: CULLING_ACTION.pageNext, label: 'preferences.shortcut.pageNext', group: 'navigation' },
  { id: CULLING_ACTION.pagePrev, label: 'preferences.shortcut.pagePrev', group: 'navigation' },
  { id: CULLING_ACTION.folderNext, label: 'preferences.shortcut.nextFolder', group: 'navigation' },
  { id: CULLING_ACTION.folderPrev, label: 'preferences.shortcut.prevFolder', group: 'navigation' },
  { id: BURST_ACTION.next, label: 'burst.next', group: 'navigation' },
  { id: BURST_ACTION.prev, label: 'burst.prev', group: 'navigation' },
  { id: CULLING_ACTION.importFolder, label: 'folder.importFolder', group: 'library', menu: { accelerator: 'CmdOrCtrl+O' } },
  { id: INGEST_ACTION.fromCard, label: 'ingest.fromCard', group: 'library', palette: { entry: 'ingest-from-card' }, menu: {} },
  { id: CULLING_ACTION.rescan, label: 'folder.rescan', group: 'library', menu: {} },
  { id: CULLING_ACTION.exportKeeps, label: 'export.keepPhotos', group: 'library', menu: { accelerator: 'CmdOrCtrl+E' } },
  { id: PROOFING_ACTION.exportClientPicks, label: 'export.clientSelection', group: 'library', menu: {} },
  { id: PROOFING_ACTION.upload, label: 'folder.uploadToWebsite', group: 'library', menu: {} },
  {
    id: PROOFING_ACTION.syncClientSelections,
    label: 'folder.syncClientSelection',
    group: 'library',
    palette: { entry: 'sync-client-selections' },
  },
  {
    id: CULLING_ACTION.writeSidecars,
    label: 'folder.writeSidecars',
    group: 'library',
    palette: { entry: 'write-xmp-sidecars' },
  },
  { id: ORDER_ACTION.cameraClocks, label: 'folder.cameraClocks', group: 'library', palette: { entry: 'camera-clocks' } },
  { id: ACTION.quit, label: 'commands.quit.label', group: 'library' },
  {
    id: ACTION.toggleRightPanelPin,
    label: 'layout.pinPanel',
    group: 'view',
    palette: { entry: 'toggle-right-panel', label: 'commands.toggleRightPanel.label', group: 'navigation', lead: 3 },
    menu: { label: 'menu.toggleRightSidebar', accelerator: 'CmdOrCtrl+2' },
  },
  { id: CULLING_ACTION.grid, label: 'grid.toggle', group: 'view', menu: {} },
  { id: ORDER_ACTION.sortByFileName, label: 'commands.sortByFileName', group: 'view', menu: {} },
  { id: ORDER_ACTION.sortByCaptureTime, label: 'commands.sortByCaptureTime', group: 'view', menu: {} },
  { id: ORDER_ACTION.sortBySharpness, label: 'commands.sortBySharpness', group: 'view', menu: {} },
  { id: CULLING_ACTION.openDetail, label: 'detail.open', group: 'view', menu: {} },
  { id: CULLING_ACTION.exitDetail, label: 'preferences.shortcut.exitDetail', group: 'view' },
  { id: CULLING_ACTION.lockZoom, label: 'detail.lockZoom', group: 'view', menu: {} },
  { id: COMPARE_ACTION.toggle, label: 'compare.open', group: 'view', menu: {} },
  { id: COMPARE_ACTION.nextPane, label: 'compare.nextPane', group: 'view', menu: {} },
  { id: COMPARE_ACTION.prevPane, label: 'compare.prevPane', group: 'view', menu: {} },
  { id: COMPARE_ACTION.lockReference, label: 'compare.lockReference', group: 'view', menu: {} },
  { id: COMPARE_ACTION.promote, label: 'compare.promote', group: 'view', menu: {} },
  { id: COMPARE_ACTION.syncZoom, label: 'compare.syncZoom', group: 'view', menu: {} },
  { id: BURST_ACTION.toggleStack, label: 'burst.toggleStack', group: 'view' },
  { id: BURST_ACTION.compare, label: 'burst.compare', group: 'view' },
  { id: BURST_ACTION.focusOverlay, label: 'overlay.focus', group: 'view' },
  { id: BURST_ACTION.clippingOverlay, label: 'overlay.clipping', group: 'view' },
  { id: ACTION.shortcutSheet, label: 'help.shortcuts', group: 'view', menu: {} },
  { id: ACTION.toggleCommandPalette, label: 'commandPalette.title', group: 'view', palette: false },
  {
    id: ACTION.openPreferences,
    label: 'preferences.title',
    group: 'view',
    palette: { entry: 'open-preferences', label: 'commands.openPreferences.label', group: 'settings', lead: 1 },
    menu: { label: 'menu.preferences', accelerator: 'CmdOrCtrl+,' },
  },
  {
    id: ACTION.toggleLeftDock,
    label: 'commands.toggleLeftDock.label',
    group: 'navigation',
    palette: { entry: 'toggle-left-dock', lead: 2 },
    menu: { label: 'menu.toggleLeftSidebar', accelerator: 'CmdOrCtrl+1' },
  },
  { id: ACTION.toggleTopMenuPin, label: 'layout.pinTopMenu', group: 'view', palette: { entry: 'pin-top-menu' }, menu: {} },
  {
    id: ACTION.checkForUpdates,
    label: 'menu.checkForUpdates',
    group: 'settings',
    palette: { entry: 'check-for-updates' },
    menu: {},
  },
  { id: ACTION.about, label: 'menu.about', group: 'settings', menu: {} },
];

/** Every action, described. */
export const ACTIONS: readonly ActionDescription[] = DESCRIBED.map((action) => ({
  ...action,
  palette: action.palette ?? {},
  defaultKeys: DEFAULT_BINDINGS.filter((binding) => binding.command_id === action.id),
}));

/** The description of the action `id`, if there is one. */
export function describeAction(id: string): ActionDescription | undefined {
  return ACTIONS.find((action) => action.id === id);
}

/** The groups of the shortcut editor, each with its title: the actions that have default keys. */
export const SHORTCUT_GROUPS: readonly { group: ActionGroup; title: StringKey; actions: readonly ActionDescription[] }[] = (
  [
    ['culling', 'preferences.shortcutGroup.culling'],
    ['navigation', 'preferences.shortcutGroup.navigation'],
    ['view', 'preferences.shortcutGroup.panels'],
  ] as const
).map(([group, title]) => ({
  group,
  title,
  actions: ACTIONS.filter((action) => action.group === group && action.defaultKeys.length > 0),
}));

/** One entry of the command palette. */
export interface PaletteEntry {
  id: string;
  label: StringKey;
  group: ActionGroup;
  /** The action it runs. */
  action: string;
}

/** The palette's entries: its lead entries in their order, then every other action it lists. */
export const PALETTE_ENTRIES: readonly PaletteEntry[] = (() => {
  const listed = ACTIONS.flatMap((action) =>
    action.palette === false
      ? []
      : [
          {
            lead: action.palette.lead ?? Infinity,
            entry: {
              id: action.palette.entry ?? action.id,
              label: action.palette.label ?? action.label,
              group: action.palette.group ?? action.group,
              action: action.id,
            },
          },
        ],
  );
  // A stable sort keeps the list's order among equals.
  return listed.sort((a, b) => (a.lead === b.lead ? 0 : a.lead < b.lead ? -1 : 1)).map(({ entry }) => entry);
})();

/** The palette's heading of each group. */
export const PALETTE_GROUP_HEADING: Record<ActionGroup, StringKey> = {
  settings: 'commands.group.settings',
  navigation: 'commands.group.navigation',
  culling: 'commands.group.culling',
  library: 'folder.library',
  view: 'preferences.shortcutGroup.panels',
};
