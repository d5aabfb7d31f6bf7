// What the shortcut editor needs beyond the cached binding list: the
// built-in default of a binding and a command's chips.
import { DEFAULT_BINDINGS, type ShortcutBinding } from '../../../queries/shortcuts';
import { bindingMatches } from '../../../lib/keyMatch';

export { DEFAULT_BINDINGS, SHORTCUTS_KEY, useShortcutBindings, type ShortcutBinding } from '../../../queries/shortcuts';

/** The built-in binding with `id`, if there is one. */
export function defaultBinding(id: string): ShortcutBinding | undefined {
  return DEFAULT_BINDINGS.find((binding) => binding.id === id);
}

/** True when `binding` has the key, code and four modifiers of its built-in default. */
export function isDefaultCombination(binding: ShortcutBinding): boolean {
  const original = defaultBinding(binding.id);
  if (!original) return false;
  return (
    binding.key === original.key &&
    (binding.code ?? '') === (original.code ?? '') &&
    binding.modifiers_ctrl === original.modifiers_ctrl &&
    binding.modifiers_alt === original.modifiers_alt &&
    binding.modifiers_shift === original.modifiers_shift &&
    binding.modifiers_meta === original.modifiers_meta
  );
}

/** The enabled bindings of `commandId`, by `sort_order`. */
export function bindingsOf(list: readonly ShortcutBinding[], commandId: string): ShortcutBinding[] {
  return list
    .filter((binding) => binding.enabled && binding.command_id === commandId)
    .sort((a, b) => a.sort_order - b.sort_order);
}

/**
 * The enabled binding of another command that a key press with the
 * combination of `binding` would also trigger (the first in list order), or
 * null. A default that accepts Ctrl or Command collides with either one.
 */
export function conflictOf(list: readonly ShortcutBinding[], binding: ShortcutBinding): ShortcutBinding | null {
  const press = {
    key: binding.key,
    code: binding.code ?? '',
    ctrlKey: binding.modifiers_ctrl,
    altKey: binding.modifiers_alt,
    shiftKey: binding.modifiers_shift,
    metaKey: binding.modifiers_meta,
  };
  const presses =
    binding.modifiers_ctrl && binding.modifiers_meta
      ? [{ ...press, metaKey: false }, { ...press, ctrlKey: false }]
      : [press];
  return (
    list.find(
      (other) =>
        other.id !== binding.id &&
        other.command_id !== binding.command_id &&
        presses.some((one) => bindingMatches(other, one)),
    ) ?? null
  );
}
