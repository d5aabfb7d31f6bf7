// The keyboard sheet: every binding in force, grouped as the shortcut
// editor groups them, over whatever is on screen. `?` and Help → Keyboard
// Shortcuts open it; Escape, a click outside or the close button close it.
import * as Dialog from '@radix-ui/react-dialog';
import { CornerClose } from '../../components/CornerClose';
import { useTranslation } from 'react-i18next';
import { SHORTCUT_GROUPS } from '../../actions/catalogue';
import { DEFAULT_BINDINGS, useShortcutBindings } from '../../queries/shortcuts';
import { useUiStore } from '../../stores/ui';
import { bindingsOf } from '../preferences/shortcuts/bindings';
import { formatCombination } from '../preferences/shortcuts/format';
import { useKeyPlatform } from '../preferences/usePlatform';

export function KeyboardSheet() {
  const { t } = useTranslation();
  const open = useUiStore((state) => state.shortcutSheetOpen);
  const setOpen = useUiStore((state) => state.setShortcutSheetOpen);
  const bindings = useShortcutBindings().data ?? DEFAULT_BINDINGS;
  const platform = useKeyPlatform();
  return (
    <Dialog.Root open={open} onOpenChange={setOpen}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-50 bg-black/50" />
        <Dialog.Content
          data-testid="keyboard-sheet"
          className="fixed left-1/2 top-1/2 z-50 max-h-[85vh] w-[90vw] max-w-[880px] -translate-x-1/2 -translate-y-1/2 overflow-y-auto rounded-xl border border-line bg-panel p-6 font-sans text-ink shadow-2xl"
        >
          <Dialog.Title className="text-lg font-bold">{t('help.shortcuts')}</Dialog.Title>
          <Dialog.Description className="mt-1 text-xs text-ink-muted">{t('help.shortcutsHint')}</Dialog.Description>
          <div className="mt-4 grid gap-6 md:grid-cols-3">
            {SHORTCUT_GROUPS.map((group) => (
              <section key={group.group} data-testid="keyboard-sheet-group">
                <h3 className="mb-2 text-xs font-semibold uppercase tracking-wider text-ink-muted">{t(group.title)}</h3>
                <dl className="space-y-1 text-sm">
                  {group.actions.map((action) => (
                    <div key={action.id} data-command={action.id} className="flex items-start justify-between gap-3">
                      <dt>{t(action.label)}</dt>
                      <dd className="flex flex-wrap justify-end gap-1">
                        {bindingsOf(bindings, action.id).map((binding) => (
                          <kbd key={binding.id} className="rounded border border-line px-1.5 font-mono text-xs">
                            {formatCombination(binding, platform)}
                          </kbd>
                        ))}
                      </dd>
                    </div>
                  ))}
                </dl>
              </section>
            ))}
          </div>
          <CornerClose label="Close" />
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
