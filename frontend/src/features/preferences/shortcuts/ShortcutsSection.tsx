// The shortcut editor: three groups of commands with their chips (a "+" adds
// one more key, a "×" removes a key the user added), the "Lightroom-style"
// preset with its undo, and "Reset all".
// A combination another command already uses is not saved until the user
// reassigns it (the other binding is then unbound) or cancels.
import { Keyboard, RotateCcw, Undo2 } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { describeAction, SHORTCUT_GROUPS } from '../../../actions/catalogue';
import { Block, BUTTON_CLASS } from '../Field';
import { useKeyPlatform } from '../usePlatform';
import { AddShortcutChip, RemoveShortcutButton } from './AddShortcutChip';
import { bindingsOf, conflictOf, DEFAULT_BINDINGS, defaultBinding, useShortcutBindings, type ShortcutBinding } from './bindings';
import { formatCombination } from './format';
import { ShortcutChip } from './ShortcutChip';
import { useShortcutChanges } from './useShortcutChanges';

interface Conflict {
  binding: ShortcutBinding;
  other: ShortcutBinding;
}

export function ShortcutsSection() {
  const { t } = useTranslation();
  const platform = useKeyPlatform();
  const bindings = useShortcutBindings().data ?? DEFAULT_BINDINGS;
  const { saveBinding, reassign, resetAll, applyPreset, undoPreset, presetUndoable, saving, resetting } =
    useShortcutChanges();
  const [conflict, setConflict] = useState<Conflict | null>(null);
  const busy = saving || resetting || conflict !== null;

  const propose = (binding: ShortcutBinding) => {
    const other = conflictOf(bindings, binding);
    if (other) setConflict({ binding, other });
    else saveBinding(binding);
  };
  const otherLabel = conflict ? describeAction(conflict.other.command_id)?.label : undefined;

  return (
    <div>
      <Block
        title={t('preferences.shortcuts')}
        action={
          <span className="flex gap-2">
            {presetUndoable ? (
              <button type="button" className={BUTTON_CLASS} disabled={busy} onClick={undoPreset}>
                <Undo2 className="h-4 w-4" aria-hidden />
                {t('preferences.undoLightroomPreset')}
              </button>
            ) : (
              <button type="button" className={BUTTON_CLASS} disabled={busy} onClick={() => applyPreset(bindings)}>
                <Keyboard className="h-4 w-4" aria-hidden />
                {t('preferences.lightroomPreset')}
              </button>
            )}
            <button type="button" className={BUTTON_CLASS} disabled={resetting} onClick={resetAll}>
              <RotateCcw className="h-4 w-4" aria-hidden />
              {t('preferences.resetAllShortcuts')}
            </button>
          </span>
        }
      >
        <p className="text-xs text-ink-muted">{t('preferences.shortcutsHint')}</p>
        {conflict && (
          <div
            role="alertdialog"
            aria-label={t('preferences.shortcutConflictTitle')}
            data-testid="shortcut-conflict"
            className="mt-3 flex flex-wrap items-center gap-2 rounded-md border border-maybe bg-panel p-3 text-sm text-ink"
          >
            <span className="mr-auto">
              {t('preferences.shortcutConflict', {
                keys: formatCombination(conflict.binding, platform),
                command: otherLabel ? t(otherLabel) : conflict.other.command_id,
              })}
            </span>
            <button
              type="button"
              className={BUTTON_CLASS}
              autoFocus
              onClick={() => {
                reassign(conflict.binding, conflict.other);
                setConflict(null);
              }}
            >
              {t('preferences.shortcutReassign')}
            </button>
            <button type="button" className={BUTTON_CLASS} onClick={() => setConflict(null)}>
              {t('common.cancel')}
            </button>
          </div>
        )}
      </Block>
      {SHORTCUT_GROUPS.map((group) => (
        <Block key={group.title} title={t(group.title)}>
          {group.actions.map((action) => (
            <div key={action.id} data-command={action.id} className="flex items-center justify-between py-1.5">
              <span className="text-sm text-ink">{t(action.label)}</span>
              <span className="flex flex-wrap justify-end gap-2">
                {bindingsOf(bindings, action.id).map((binding) => (
                  <span key={binding.id} className="inline-flex items-center gap-1">
                    <ShortcutChip binding={binding} platform={platform} disabled={busy} onSave={propose} />
                    {!defaultBinding(binding.id) && <RemoveShortcutButton binding={binding} disabled={busy} onSave={saveBinding} />}
                  </span>
                ))}
                <AddShortcutChip commandId={action.id} bindings={bindings} platform={platform} disabled={busy} onSave={propose} />
              </span>
            </div>
          ))}
        </Block>
      ))}
    </div>
  );
}
