// The keyboard shortcut bindings as the back end stores them, the built-in
// defaults (used when the list cannot be loaded and as the reference for
// "Reset") and their cache entry.
import { useQuery } from '@tanstack/react-query';
import { invoke } from '../../../bridge';

export interface ShortcutBinding {
  id: string;
  command_id: string;
  scope: string;
  key: string;
  code: string | null;
  modifiers_ctrl: boolean;
  modifiers_alt: boolean;
  modifiers_shift: boolean;
  modifiers_meta: boolean;
  platform: string | null;
  enabled: boolean;
  sort_order: number;
}

/** The cache key of the binding list. */
export const SHORTCUTS_KEY = ['shortcuts', 'bindings'] as const;

function builtIn(id: string, command: string, key: string, code: string, order: number, ctrlOrMeta = false): ShortcutBinding {
  return {
    id,
    command_id: command,
    scope: 'global_app',
    key,
    code,
    modifiers_ctrl: ctrlOrMeta,
    modifiers_alt: false,
    modifiers_shift: false,
    modifiers_meta: ctrlOrMeta,
    platform: null,
    enabled: true,
    sort_order: order,
  };
}

/** The built-in bindings, equal to the back end's defaults and in its order. */
export const DEFAULT_BINDINGS: readonly ShortcutBinding[] = [
  builtIn('app.commandPalette.k', 'app.commandPalette', 'k', 'KeyK', 0, true),
  builtIn('app.preferences.comma', 'app.preferences', ',', 'Comma', 0, true),
  builtIn('nav.folderNext.down', 'nav.folderNext', 'ArrowDown', 'ArrowDown', 0),
  builtIn('nav.folderPrev.up', 'nav.folderPrev', 'ArrowUp', 'ArrowUp', 0),
  builtIn('nav.next.right', 'nav.next', 'ArrowRight', 'ArrowRight', 0),
  builtIn('nav.next.d', 'nav.next', 'd', 'KeyD', 1),
  builtIn('nav.prev.left', 'nav.prev', 'ArrowLeft', 'ArrowLeft', 0),
  builtIn('nav.prev.a', 'nav.prev', 'a', 'KeyA', 1),
  builtIn('panel.pinRight.i', 'panel.pinRight', 'i', 'KeyI', 0),
  builtIn('rating.keep.1', 'rating.keep', '1', 'Digit1', 0),
  builtIn('rating.keep.f', 'rating.keep', 'f', 'KeyF', 1),
  builtIn('rating.keep.space', 'rating.keep', ' ', 'Space', 2),
  builtIn('rating.maybe.2', 'rating.maybe', '2', 'Digit2', 0),
  builtIn('rating.reject.3', 'rating.reject', '3', 'Digit3', 0),
  builtIn('rating.reject.x', 'rating.reject', 'x', 'KeyX', 1),
  builtIn('view.exitDetail.esc', 'view.exitDetail', 'Escape', 'Escape', 0),
];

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

/** Reads the binding list; the built-in defaults when it cannot be read. */
export function loadBindings(): Promise<ShortcutBinding[]> {
  return invoke<ShortcutBinding[]>('get_shortcut_bindings').catch(() => [...DEFAULT_BINDINGS]);
}

/** The cached binding list (the built-in defaults when loading failed). */
export function useShortcutBindings() {
  return useQuery({ queryKey: SHORTCUTS_KEY, queryFn: loadBindings, staleTime: 300_000 });
}
