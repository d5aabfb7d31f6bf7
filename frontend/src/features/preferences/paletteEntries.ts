// The command palette's entries and how typed text narrows them. Each entry
// runs an action of the shared registry: first the palette's own entries,
// then every other command of the catalogue (the palette itself aside) and
// the shell actions that have no key.
import { ACTION } from '../../actions/ids';
import type { StringKey } from '../../i18n/setup';
import { PROOFING_ACTION } from '../proofing/actions';
import { COMMAND_GROUPS } from './commandCatalogue';

export type PaletteGroup = 'settings' | 'navigation' | 'culling' | 'view';

export interface PaletteEntry {
  id: string;
  /** A string key, or fixed text when `fixedLabel` is set. */
  label: StringKey | string;
  fixedLabel?: boolean;
  group: PaletteGroup;
  action: string;
}

const OWN_ENTRIES: readonly PaletteEntry[] = [
  { id: 'open-preferences', label: 'commands.openPreferences.label', group: 'settings', action: ACTION.openPreferences },
  { id: 'toggle-left-dock', label: 'Toggle Left Dock', fixedLabel: true, group: 'navigation', action: ACTION.toggleLeftDock },
  {
    id: 'toggle-right-panel',
    label: 'Toggle Right Panel',
    fixedLabel: true,
    group: 'navigation',
    action: ACTION.toggleRightPanelPin,
  },
];

const SHELL_ENTRIES: readonly PaletteEntry[] = [
  { id: 'pin-top-menu', label: 'layout.pinTopMenu', group: 'view', action: ACTION.toggleTopMenuPin },
  { id: 'check-for-updates', label: 'menu.checkForUpdates', group: 'settings', action: ACTION.checkForUpdates },
  { id: 'sync-client-selections', label: 'folder.syncClientSelection', group: 'settings', action: PROOFING_ACTION.syncClientSelections },
];

/** The palette's own entries, then the catalogue's commands they do not run, then the shell's. */
function allPaletteEntries(): PaletteEntry[] {
  const covered = new Set<string>([...OWN_ENTRIES.map((entry) => entry.action), ACTION.toggleCommandPalette]);
  const commands = COMMAND_GROUPS.flatMap((group) =>
    group.rows
      .filter((row) => !covered.has(row.command))
      .map((row): PaletteEntry => ({ id: row.command, label: row.label, group: group.id, action: row.command })),
  );
  return [...OWN_ENTRIES, ...commands, ...SHELL_ENTRIES];
}

export const PALETTE_ENTRIES: readonly PaletteEntry[] = allPaletteEntries();

export const GROUP_HEADING: Record<PaletteGroup, StringKey> = {
  settings: 'commands.group.settings',
  navigation: 'commands.group.navigation',
  culling: 'commands.group.culling',
  view: 'preferences.shortcutGroup.panels',
};

/**
 * The entries whose id or shown label contains `text` (ignoring case),
 * grouped, groups in the order of their first entry.
 */
export function paletteGroups(
  entries: readonly PaletteEntry[],
  text: string,
  labelOf: (entry: PaletteEntry) => string,
): { group: PaletteGroup; entries: PaletteEntry[] }[] {
  const needle = text.trim().toLowerCase();
  const groups: { group: PaletteGroup; entries: PaletteEntry[] }[] = [];
  for (const entry of entries) {
    if (needle && !entry.id.toLowerCase().includes(needle) && !labelOf(entry).toLowerCase().includes(needle)) continue;
    let slot = groups.find((candidate) => candidate.group === entry.group);
    if (!slot) groups.push((slot = { group: entry.group, entries: [] }));
    slot.entries.push(entry);
  }
  return groups;
}
