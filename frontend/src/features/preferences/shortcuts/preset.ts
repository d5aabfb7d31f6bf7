// The "Lightroom-style" preset: plain keys as RAW editors bind them (0–5
// stars, 6–9 colour labels, P keep, X reject, U clear the flag), every other
// binding unchanged but those whose keys the preset takes, which it unbinds.
// Applied as one change and undone as one.
import { CULLING_ACTION } from '../../../actions/ids';
import { conflictOf, type ShortcutBinding } from './bindings';

/** The preset's keys, each a digit or a letter pressed without a modifier, and their commands. */
export const LIGHTROOM_KEYS: Readonly<Record<string, string>> = {
  '0': CULLING_ACTION.stars0,
  '1': CULLING_ACTION.stars1,
  '2': CULLING_ACTION.stars2,
  '3': CULLING_ACTION.stars3,
  '4': CULLING_ACTION.stars4,
  '5': CULLING_ACTION.stars5,
  '6': CULLING_ACTION.labelRed,
  '7': CULLING_ACTION.labelYellow,
  '8': CULLING_ACTION.labelGreen,
  '9': CULLING_ACTION.labelBlue,
  p: CULLING_ACTION.keep,
  x: CULLING_ACTION.reject,
  u: CULLING_ACTION.clear,
};

/** The physical key code of a digit or a letter. */
const codeOf = (key: string) => (/\d/.test(key) ? `Digit${key}` : `Key${key.toUpperCase()}`);

const NO_MODIFIERS = { modifiers_ctrl: false, modifiers_alt: false, modifiers_shift: false, modifiers_meta: false };

/** What applying a preset saves, and what saving puts back as it was. */
export interface PresetChange {
  apply: ShortcutBinding[];
  undo: ShortcutBinding[];
}

const plainKey = (binding: ShortcutBinding, code: string) =>
  binding.code === code && Object.keys(NO_MODIFIERS).every((field) => !binding[field as keyof typeof NO_MODIFIERS]);

/**
 * The change that gives `list` the Lightroom-style keys: a key the command
 * already has stays; one the preset added before and the user unbound is
 * bound again; otherwise a binding "<command>.preset-<code>" is added. Any
 * other command's binding on one of those keys is unbound. `undo` holds every
 * touched binding as it was (an added one unbound). Empty when the list has
 * the preset already.
 */
export function lightroomPreset(list: readonly ShortcutBinding[]): PresetChange {
  const after = new Map<string, ShortcutBinding>();
  const before = new Map<string, ShortcutBinding>();
  const current = () => list.map((binding) => after.get(binding.id) ?? binding).concat(
    [...after.values()].filter((binding) => !list.some((entry) => entry.id === binding.id)),
  );
  const change = (was: ShortcutBinding, now: ShortcutBinding) => {
    if (!before.has(was.id)) before.set(was.id, was);
    after.set(now.id, now);
  };
  for (const [key, command] of Object.entries(LIGHTROOM_KEYS)) {
    const code = codeOf(key);
    const bindings = current();
    if (bindings.some((binding) => binding.enabled && binding.command_id === command && plainKey(binding, code))) continue;
    const id = `${command}.preset-${code}`;
    const sortOrder = Math.max(-1, ...bindings.filter((b) => b.command_id === command).map((b) => b.sort_order)) + 1;
    const earlier = bindings.find((binding) => binding.id === id);
    const record = earlier ?? { id, command_id: command, scope: 'global_app', platform: null, sort_order: sortOrder };
    const wanted: ShortcutBinding = { ...record, key, code, ...NO_MODIFIERS, enabled: true };
    for (let other = conflictOf(bindings, wanted); other; other = conflictOf(current(), wanted))
      change(other, { ...other, enabled: false });
    change(earlier ?? { ...wanted, enabled: false }, wanted);
  }
  // Undone in the reverse order, so no two bindings share a key on the way.
  return { apply: [...after.values()], undo: [...before.values()].reverse() };
}
