// The command palette, shown while the UI store's `commandPaletteOpen` is
// true; its entries run actions of the registry in src/actions and show the
// keys bound to them. Closing it in any way clears the typed text.
import { Command } from 'cmdk';
import * as Dialog from '@radix-ui/react-dialog';
import { Search, Settings } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { PALETTE_ENTRIES, PALETTE_GROUP_HEADING, type PaletteEntry } from '../../actions/catalogue';
import { runAction } from '../../actions/registry';
import { PRODUCT_NAME } from '../../config/app';
import { DEFAULT_BINDINGS, useShortcutBindings } from '../../queries/shortcuts';
import { useUiStore } from '../../stores/ui';
import { bindingsOf } from './shortcuts/bindings';
import { formatCombinations } from './shortcuts/format';
import { useKeyPlatform } from './usePlatform';
import { paletteGroups } from './paletteEntries';

export function CommandPalette() {
  const { t } = useTranslation();
  const open = useUiStore((state) => state.commandPaletteOpen);
  const setOpen = useUiStore((state) => state.setCommandPaletteOpen);
  const [text, setText] = useState('');
  const labelOf = (entry: PaletteEntry) => t(entry.label, { appName: PRODUCT_NAME });
  const groups = paletteGroups(PALETTE_ENTRIES, text, labelOf);
  const bindings = useShortcutBindings().data ?? DEFAULT_BINDINGS;
  const platform = useKeyPlatform();
  const keysOf = (entry: PaletteEntry) => {
    const bound = bindingsOf(bindings, entry.action);
    return bound.length > 0 ? formatCombinations(bound, platform) : null;
  };

  const close = () => {
    setText('');
    setOpen(false);
  };
  const choose = (entry: PaletteEntry) => {
    close();
    void runAction(entry.action);
  };

  if (!open && text !== '') setText('');
  return (
    <Dialog.Root open={open} onOpenChange={(next) => (next ? setOpen(true) : close())}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-50 bg-black/40" />
        <Dialog.Content
          data-testid="command-palette"
          className="fixed left-1/2 top-[20%] z-50 w-[90vw] max-w-lg -translate-x-1/2 overflow-hidden rounded-xl border border-line bg-panel font-sans text-ink shadow-2xl"
        >
          <Dialog.Title className="sr-only">{t('commandPalette.title')}</Dialog.Title>
          <Dialog.Description className="sr-only">{t('commandPalette.placeholder')}</Dialog.Description>
          <Command shouldFilter={false} loop>
            <div className="flex items-center gap-2 border-b border-line px-3">
              <Search className="h-4 w-4 shrink-0 text-ink-muted" aria-hidden />
              <Command.Input
                value={text}
                onValueChange={setText}
                placeholder={t('commandPalette.placeholder')}
                className="h-11 w-full bg-transparent text-sm text-ink outline-none placeholder:text-ink-muted"
              />
            </div>
            <Command.List className="max-h-[300px] overflow-y-auto p-1">
              <Command.Empty className="py-6 text-center text-sm text-ink-muted">
                {t('commandPalette.noResults')}
              </Command.Empty>
              {groups.map(({ group, entries }) => (
                <Command.Group
                  key={group}
                  heading={t(PALETTE_GROUP_HEADING[group])}
                  className="[&_[cmdk-group-heading]]:px-2 [&_[cmdk-group-heading]]:py-1.5 [&_[cmdk-group-heading]]:text-xs [&_[cmdk-group-heading]]:text-ink-muted"
                >
                  {entries.map((entry) => (
                    <Command.Item
                      key={entry.id}
                      value={entry.id}
                      onSelect={() => choose(entry)}
                      className="flex cursor-pointer items-center gap-2 rounded-md px-2 py-2 text-sm data-[selected=true]:bg-brand-muted"
                    >
                      <Settings className="h-4 w-4 text-ink-muted" aria-hidden />
                      <span data-testid="palette-label">{labelOf(entry)}</span>
                      {keysOf(entry) && (
                        <kbd data-testid="palette-keys" className="ml-auto font-sans text-xs text-ink-muted">
                          {keysOf(entry)}
                        </kbd>
                      )}
                    </Command.Item>
                  ))}
                </Command.Group>
              ))}
            </Command.List>
          </Command>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
