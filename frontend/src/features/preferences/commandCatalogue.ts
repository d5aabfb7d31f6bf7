// The commands a user can bind keys to, with their labels, in the groups
// the shortcut editor shows them in. The command palette lists them too.
import type { StringKey } from '../../i18n/setup';

export interface CommandRow {
  label: StringKey;
  command: string;
}

export interface CommandGroup {
  id: 'culling' | 'navigation' | 'view';
  title: StringKey;
  rows: readonly CommandRow[];
}

export const COMMAND_GROUPS: readonly CommandGroup[] = [
  {
    id: 'culling',
    title: 'preferences.shortcutGroup.culling',
    rows: [
      { label: 'rating.keep', command: 'rating.keep' },
      { label: 'rating.maybe', command: 'rating.maybe' },
      { label: 'rating.reject', command: 'rating.reject' },
      { label: 'rating.clear', command: 'rating.clear' },
      { label: 'rating.undo', command: 'rating.undo' },
    ],
  },
  {
    id: 'navigation',
    title: 'preferences.shortcutGroup.navigation',
    rows: [
      { label: 'preferences.shortcut.nextPhoto', command: 'nav.next' },
      { label: 'preferences.shortcut.prevPhoto', command: 'nav.prev' },
      { label: 'preferences.shortcut.firstPhoto', command: 'nav.first' },
      { label: 'preferences.shortcut.lastPhoto', command: 'nav.last' },
      { label: 'preferences.shortcut.pageNext', command: 'nav.pageNext' },
      { label: 'preferences.shortcut.pagePrev', command: 'nav.pagePrev' },
      { label: 'preferences.shortcut.nextFolder', command: 'nav.folderNext' },
      { label: 'preferences.shortcut.prevFolder', command: 'nav.folderPrev' },
      { label: 'folder.rescan', command: 'library.rescan' },
    ],
  },
  {
    id: 'view',
    title: 'preferences.shortcutGroup.panels',
    rows: [
      { label: 'layout.pinPanel', command: 'panel.pinRight' },
      { label: 'preferences.shortcut.exitDetail', command: 'view.exitDetail' },
      { label: 'detail.lockZoom', command: 'view.lockZoom' },
      { label: 'commandPalette.title', command: 'app.commandPalette' },
      { label: 'preferences.title', command: 'app.preferences' },
    ],
  },
];

/** The label key of a command of the catalogue, if it lists it. */
export function commandLabel(command: string): StringKey | undefined {
  for (const group of COMMAND_GROUPS) {
    const row = group.rows.find((entry) => entry.command === command);
    if (row) return row.label;
  }
  return undefined;
}
