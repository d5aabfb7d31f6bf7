// The shortcut editor: three groups of commands with their chips, and "Reset all".
import { RotateCcw } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import type { StringKey } from '../../../i18n/setup';
import { Block, BUTTON_CLASS } from '../Field';
import { useKeyPlatform } from '../usePlatform';
import { bindingsOf, DEFAULT_BINDINGS, useShortcutBindings } from './bindings';
import { ShortcutChip } from './ShortcutChip';
import { useShortcutChanges } from './useShortcutChanges';

interface Group {
  title: StringKey;
  rows: { label: StringKey; command: string }[];
}

const GROUPS: Group[] = [
  {
    title: 'preferences.shortcutGroup.culling',
    rows: [
      { label: 'rating.keep', command: 'rating.keep' },
      { label: 'rating.maybe', command: 'rating.maybe' },
      { label: 'rating.reject', command: 'rating.reject' },
    ],
  },
  {
    title: 'preferences.shortcutGroup.navigation',
    rows: [
      { label: 'preferences.shortcut.nextPhoto', command: 'nav.next' },
      { label: 'preferences.shortcut.prevPhoto', command: 'nav.prev' },
      { label: 'preferences.shortcut.nextFolder', command: 'nav.folderNext' },
      { label: 'preferences.shortcut.prevFolder', command: 'nav.folderPrev' },
    ],
  },
  {
    title: 'preferences.shortcutGroup.panels',
    rows: [
      { label: 'layout.pinPanel', command: 'panel.pinRight' },
      { label: 'preferences.shortcut.exitDetail', command: 'view.exitDetail' },
      { label: 'commandPalette.title', command: 'app.commandPalette' },
      { label: 'preferences.title', command: 'app.preferences' },
    ],
  },
];

export function ShortcutsSection() {
  const { t } = useTranslation();
  const platform = useKeyPlatform();
  const bindings = useShortcutBindings().data ?? DEFAULT_BINDINGS;
  const { saveBinding, resetAll, saving, resetting } = useShortcutChanges();
  const busy = saving || resetting;
  return (
    <div>
      <Block
        title={t('preferences.shortcuts')}
        action={
          <button type="button" className={BUTTON_CLASS} disabled={resetting} onClick={resetAll}>
            <RotateCcw className="h-4 w-4" aria-hidden />
            {t('preferences.resetAllShortcuts')}
          </button>
        }
      >
        <p className="text-xs text-ink-muted">{t('preferences.shortcutsHint')}</p>
      </Block>
      {GROUPS.map((group) => (
        <Block key={group.title} title={t(group.title)}>
          {group.rows.map((row) => (
            <div key={row.command} data-command={row.command} className="flex items-center justify-between py-1.5">
              <span className="text-sm text-ink">{t(row.label)}</span>
              <span className="flex flex-wrap justify-end gap-2">
                {bindingsOf(bindings, row.command).map((binding) => (
                  <ShortcutChip key={binding.id} binding={binding} platform={platform} disabled={busy} onSave={saveBinding} />
                ))}
              </span>
            </div>
          ))}
        </Block>
      ))}
    </div>
  );
}
