// How a key combination is written for the user: macOS symbols written
// together, "Ctrl+K" style elsewhere.

/** The platforms whose conventions differ. */
export type KeyPlatform = 'macos' | 'windows' | 'linux';

/** The fields of a binding that make up its combination. */
export interface Combination {
  key: string;
  modifiers_ctrl: boolean;
  modifiers_alt: boolean;
  modifiers_shift: boolean;
  modifiers_meta: boolean;
}

/** The platform of the shell's platform name: anything but macOS and Windows counts as Linux; unknown is macOS. */
export function keyPlatformOf(name: string | null | undefined): KeyPlatform {
  if (name === null || name === undefined) return 'macos';
  if (name === 'macos' || name === 'windows') return name;
  return 'linux';
}

const KEY_NAMES: Record<string, string> = {
  ' ': 'Space',
  ArrowUp: '↑',
  ArrowDown: '↓',
  ArrowLeft: '←',
  ArrowRight: '→',
  Escape: 'Esc',
  Enter: '↵',
  Backspace: '⌫',
  Delete: '⌦',
  Tab: '⇥',
};

/** The shown name of a key value: symbols for the named keys, single characters in upper case. */
export function keyLabel(key: string): string {
  const named = KEY_NAMES[key];
  if (named !== undefined) return named;
  return [...key].length === 1 ? key.toUpperCase() : key;
}

/**
 * The combination as text. Ctrl and Meta both set mean "the platform's
 * command key" (⌘ on macOS, Ctrl elsewhere); then Alt, then Shift (not
 * before a symbol that Shift makes, such as "?"), then the key.
 */
export function formatCombination(combination: Combination, platform: KeyPlatform): string {
  const mac = platform === 'macos';
  const parts: string[] = [];
  if (combination.modifiers_ctrl && combination.modifiers_meta) {
    parts.push(mac ? '⌘' : 'Ctrl');
  } else {
    if (combination.modifiers_meta) parts.push(mac ? '⌘' : 'Win');
    if (combination.modifiers_ctrl) parts.push(mac ? '⌃' : 'Ctrl');
  }
  if (combination.modifiers_alt) parts.push(mac ? '⌥' : 'Alt');
  // A symbol such as "?" already says that Shift makes it.
  const shiftedSymbol = [...combination.key].length === 1 && !/[\p{L}\p{N}\s]/u.test(combination.key);
  if (combination.modifiers_shift && !shiftedSymbol) parts.push(mac ? '⇧' : 'Shift');
  parts.push(keyLabel(combination.key));
  return parts.join(mac ? '' : '+');
}

/** Several bindings of one command joined with " / "; "—" when there are none. */
export function formatCombinations(combinations: readonly Combination[], platform: KeyPlatform): string {
  if (combinations.length === 0) return '—';
  return combinations.map((combination) => formatCombination(combination, platform)).join(' / ');
}
