// What the shortcut editor needs beyond the cached binding list: the
// built-in default of a binding and a command's chips.
import { DEFAULT_BINDINGS, type ShortcutBinding } from '../../../queries/shortcuts';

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
