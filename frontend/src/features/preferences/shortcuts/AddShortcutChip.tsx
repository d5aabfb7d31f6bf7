// A "+" chip beside a command's keys that captures one more key for it, and
// the "×" that removes a key the user added.
import { Plus, X } from 'lucide-react';
import { useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { type ShortcutBinding } from './bindings';
import { formatCombination, type KeyPlatform } from './format';
import { useKeyCapture } from './useKeyCapture';

/**
 * A new binding of `commandId` with `keys`: an id of its own (the command
 * id, "user" and the lowest free number), after the command's other keys.
 */
export function addedBinding(
  list: readonly ShortcutBinding[],
  commandId: string,
  keys: Pick<ShortcutBinding, 'key' | 'code' | 'modifiers_ctrl' | 'modifiers_alt' | 'modifiers_shift' | 'modifiers_meta'>,
): ShortcutBinding {
  const ids = new Set(list.map((binding) => binding.id));
  let n = 1;
  while (ids.has(`${commandId}.user-${n}`)) n += 1;
  const own = list.filter((binding) => binding.command_id === commandId);
  return {
    id: `${commandId}.user-${n}`,
    command_id: commandId,
    scope: 'global_app',
    ...keys,
    platform: null,
    enabled: true,
    sort_order: Math.max(-1, ...own.map((binding) => binding.sort_order)) + 1,
  };
}

export interface AddShortcutChipProps {
  commandId: string;
  bindings: readonly ShortcutBinding[];
  platform: KeyPlatform;
  disabled: boolean;
  onSave(binding: ShortcutBinding): void;
}

export function AddShortcutChip({ commandId, bindings, platform, disabled, onSave }: AddShortcutChipProps) {
  const { t } = useTranslation();
  const chip = useRef<HTMLButtonElement>(null);
  const capture = useKeyCapture((keys) => onSave(addedBinding(bindings, commandId, keys)));
  const label = t('preferences.addShortcut');
  return (
    <button
      ref={chip}
      type="button"
      data-add-shortcut={commandId}
      aria-label={label}
      title={label}
      disabled={disabled}
      onClick={() => {
        if (disabled || capture.capturing) return;
        chip.current?.focus();
        capture.start();
      }}
      onBlur={capture.cancel}
      className={`flex min-w-[1.75rem] items-center justify-center rounded-md border border-dashed border-line px-1.5 py-0.5 font-mono text-xs text-ink-muted hover:text-ink disabled:opacity-50 ${
        capture.capturing ? 'animate-pulse ring-2 ring-brand' : ''
      }`}
    >
      {capture.capturing ? (
        capture.pressed ? formatCombination(capture.pressed, platform) : t('preferences.shortcutCaptureHint')
      ) : (
        <Plus className="h-3 w-3" aria-hidden />
      )}
    </button>
  );
}

/** The "×" beside a key the user added: unbinds it (the back end keeps no deletions, so it is disabled). */
export function RemoveShortcutButton({ binding, disabled, onSave }: { binding: ShortcutBinding; disabled: boolean; onSave(binding: ShortcutBinding): void }) {
  const { t } = useTranslation();
  const label = t('preferences.removeShortcut');
  return (
    <button
      type="button"
      data-remove-shortcut={binding.id}
      aria-label={label}
      title={label}
      disabled={disabled}
      onClick={() => onSave({ ...binding, enabled: false })}
      className="text-ink-muted hover:text-reject disabled:opacity-50"
    >
      <X className="h-3 w-3" aria-hidden />
    </button>
  );
}
