// The user's shortcut bindings as the read cache holds them, and the
// built-in defaults used when they cannot be loaded.
import { useQuery, type QueryObserverOptions } from '@tanstack/react-query';
import defaultRows from '../../../core/settings/default_shortcuts.json';
import { invoke, type Invoke } from '../bridge';
import type { ShortcutBinding } from '../records/settings';

export type { ShortcutBinding };

export const SHORTCUTS_KEY = ['shortcuts', 'bindings'] as const;

/** A row of the one table of built-in bindings, shared with the core. */
interface DefaultRow {
  id: string;
  command_id: string;
  key: string;
  code: string;
  sort_order: number;
  /** Ctrl on Windows and Linux, Command on macOS. */
  ctrl_or_meta?: boolean;
  alt?: boolean;
  shift?: boolean;
}

function defaultBinding(row: DefaultRow): ShortcutBinding {
  const ctrlOrMeta = row.ctrl_or_meta ?? false;
  return {
    id: row.id,
    command_id: row.command_id,
    scope: 'global_app',
    key: row.key,
    code: row.code,
    modifiers_ctrl: ctrlOrMeta,
    modifiers_alt: row.alt ?? false,
    modifiers_shift: row.shift ?? false,
    modifiers_meta: ctrlOrMeta,
    platform: null,
    enabled: true,
    sort_order: row.sort_order,
  };
}

/** Orders bindings as the back end lists them: by command id, then sort order, then id (byte order). */
function backEndOrder(a: ShortcutBinding, b: ShortcutBinding): number {
  const byText = (x: string, y: string) => (x < y ? -1 : x > y ? 1 : 0);
  return byText(a.command_id, b.command_id) || a.sort_order - b.sort_order || byText(a.id, b.id);
}

/** The built-in bindings, the core's own table, in the back end's order. */
export const DEFAULT_BINDINGS: readonly ShortcutBinding[] = (defaultRows as DefaultRow[])
  .map(defaultBinding)
  .sort(backEndOrder);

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
