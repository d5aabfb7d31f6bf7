// Which shortcut binding a key press triggers.
import type { ShortcutBinding } from '../records/settings';

export type KeyPress = Pick<KeyboardEvent, 'key' | 'code' | 'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey'>;

/**
 * True when `binding` is enabled and `press` triggers it: the physical code
 * when the binding has one, else the key ignoring case; Ctrl and Meta both
 * set means either one held (Ctrl on Windows and Linux, Command on macOS),
 * otherwise each must match; Alt and Shift must match.
 */
export function bindingMatches(binding: ShortcutBinding, press: KeyPress): boolean {
  if (!binding.enabled) return false;
  const keyMatches = binding.code
    ? binding.code === press.code
    : binding.key.toLowerCase() === press.key.toLowerCase();
  if (!keyMatches) return false;
  const ctrlOrMeta =
    binding.modifiers_ctrl && binding.modifiers_meta
      ? press.ctrlKey || press.metaKey
      : press.ctrlKey === binding.modifiers_ctrl && press.metaKey === binding.modifiers_meta;
  return ctrlOrMeta && press.altKey === binding.modifiers_alt && press.shiftKey === binding.modifiers_shift;
}

/** The command id of the first binding, in list order, that `press` triggers; null when none. */
export function commandFor(bindings: readonly ShortcutBinding[], press: KeyPress): string | null {
  return bindings.find((binding) => bindingMatches(binding, press))?.command_id ?? null;
}
