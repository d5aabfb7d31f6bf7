// How typed text narrows the command palette's entries (the entries
// themselves come from the action catalogue).
import type { ActionGroup, PaletteEntry } from '../../actions/catalogue';

/**
 * The entries whose id or shown label contains `text` (ignoring case),
 * grouped, groups in the order of their first entry.
 */
export function paletteGroups(
  entries: readonly PaletteEntry[],
  text: string,
  labelOf: (entry: PaletteEntry) => string,
): { group: ActionGroup; entries: PaletteEntry[] }[] {
  const needle = text.trim().toLowerCase();
  const groups: { group: ActionGroup; entries: PaletteEntry[] }[] = [];
  for (const entry of entries) {
    if (needle && !entry.id.toLowerCase().includes(needle) && !labelOf(entry).toLowerCase().includes(needle)) continue;
    let slot = groups.find((candidate) => candidate.group === entry.group);
    if (!slot) groups.push((slot = { group: entry.group, entries: [] }));
    slot.entries.push(entry);
  }
  return groups;
}
