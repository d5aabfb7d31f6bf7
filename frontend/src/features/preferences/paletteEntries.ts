// The command palette's entries and how typed text narrows them. Each entry
// runs an action of the shared registry.
import { ACTION } from '../../actions/ids';
import { CULLING_ACTION } from '../culling/logic/cullingActions';
import type { StringKey } from '../../i18n/setup';

export type PaletteGroup = 'settings' | 'navigation' | 'culling';

export interface PaletteEntry {
  id: string;
  /** A string key, or fixed text when `fixedLabel` is set. */
  label: StringKey | string;
  fixedLabel?: boolean;
  group: PaletteGroup;
  action: string;
}

export const PALETTE_ENTRIES: readonly PaletteEntry[] = [
  { id: 'open-preferences', label: 'commands.openPreferences.label', group: 'settings', action: ACTION.openPreferences },
  { id: 'toggle-left-dock', label: 'Toggle Left Dock', fixedLabel: true, group: 'navigation', action: ACTION.toggleLeftDock },
  {
    id: 'toggle-right-panel',
    label: 'Toggle Right Panel',
    fixedLabel: true,
    group: 'navigation',
    action: ACTION.toggleRightPanelPin,
  },
  { id: 'undo-rating', label: 'rating.undo', group: 'culling', action: CULLING_ACTION.undo },
  { id: 'clear-rating', label: 'rating.clear', group: 'culling', action: CULLING_ACTION.clear },
];

export const GROUP_HEADING: Record<PaletteGroup, StringKey> = {
  settings: 'commands.group.settings',
  navigation: 'commands.group.navigation',
  culling: 'commands.group.culling',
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
