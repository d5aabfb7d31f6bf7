// The user's shortcut bindings as the read cache holds them, and the
// built-in defaults used when they cannot be loaded.
import { useQuery, type QueryObserverOptions } from '@tanstack/react-query';
import { invoke, type Invoke } from '../bridge';
import type { ShortcutBinding } from '../records/settings';

export type { ShortcutBinding };

export const SHORTCUTS_KEY = ['shortcuts', 'bindings'] as const;

function binding(id: string, key: string, code: string, sort_order = 0, ctrlOrMeta = false): ShortcutBinding {
  return {
    id,
    command_id: id.slice(0, id.lastIndexOf('.')),
    scope: 'global_app',
    key,
    code,
    modifiers_ctrl: ctrlOrMeta,
    modifiers_alt: false,
    modifiers_shift: false,
    modifiers_meta: ctrlOrMeta,
    platform: null,
    enabled: true,
    sort_order,
  };
}

/** The built-in bindings, in the back end's order (command id, sort order, id). */
export const DEFAULT_BINDINGS: readonly ShortcutBinding[] = [
  binding('app.commandPalette.k', 'k', 'KeyK', 0, true),
  binding('app.preferences.comma', ',', 'Comma', 0, true),
  binding('nav.first.home', 'Home', 'Home'),
  binding('nav.folderNext.down', 'ArrowDown', 'ArrowDown'),
  binding('nav.folderPrev.up', 'ArrowUp', 'ArrowUp'),
  binding('nav.last.end', 'End', 'End'),
  binding('nav.next.right', 'ArrowRight', 'ArrowRight'),
  binding('nav.next.d', 'd', 'KeyD', 1),
  binding('nav.pageNext.pagedown', 'PageDown', 'PageDown'),
  binding('nav.pagePrev.pageup', 'PageUp', 'PageUp'),
  binding('nav.prev.left', 'ArrowLeft', 'ArrowLeft'),
  binding('nav.prev.a', 'a', 'KeyA', 1),
  binding('panel.pinRight.i', 'i', 'KeyI'),
  binding('rating.clear.0', '0', 'Digit0'),
  binding('rating.clear.backspace', 'Backspace', 'Backspace', 1),
  binding('rating.keep.1', '1', 'Digit1'),
  binding('rating.keep.f', 'f', 'KeyF', 1),
  binding('rating.keep.space', ' ', 'Space', 2),
  binding('rating.maybe.2', '2', 'Digit2'),
  binding('rating.reject.3', '3', 'Digit3'),
  binding('rating.reject.x', 'x', 'KeyX', 1),
  binding('rating.undo.z', 'z', 'KeyZ', 0, true),
  binding('view.exitDetail.esc', 'Escape', 'Escape'),
];

/** The cached bindings read; the built-in defaults when they cannot be loaded. */
export function shortcutsQuery(run: Invoke = invoke) {
  return {
    queryKey: SHORTCUTS_KEY,
    queryFn: () => run('get_shortcut_bindings').catch(() => [...DEFAULT_BINDINGS]),
    staleTime: 300_000,
  } satisfies QueryObserverOptions<ShortcutBinding[]>;
}

/** The cached bindings for views. */
export function useShortcutBindings() {
  return useQuery(shortcutsQuery());
}
