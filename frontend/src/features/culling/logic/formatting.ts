// Texts of the info panel: file sizes, optical metrics and key combinations.
import type { ExifMetadata } from '../../../records/library';
import type { ShortcutBinding } from '../../../queries/shortcuts';

/** "{n} B" below 1 KB, else KB or MB with one decimal (1 KB = 1024 bytes). */
export function formatSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1_048_576) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / 1_048_576).toFixed(1)} MB`;
}

/** Shutter speed, aperture, ISO and focal length that are present, joined by " · "; "—" for none. */
export function opticalMetrics(exif: ExifMetadata | null | undefined): string {
  if (!exif) return '—';
  const parts = [
    exif.shutterSpeed,
    exif.aperture ? `f/${exif.aperture}` : null,
    exif.iso !== null && exif.iso !== undefined ? `ISO ${exif.iso}` : null,
    exif.focalLength,
  ].filter((part): part is string => Boolean(part));
  return parts.length > 0 ? parts.join(' · ') : '—';
}

export type Platform = 'mac' | 'windows' | 'linux';

/** The platform the page runs on, from the browser's description of it. */
export function currentPlatform(): Platform {
  const text = typeof navigator === 'undefined' ? '' : navigator.platform || navigator.userAgent;
  if (/mac/i.test(text)) return 'mac';
  if (/win/i.test(text)) return 'windows';
  return 'linux';
}

const KEY_NAMES: Record<string, string> = {
  ' ': 'Space',
  ArrowLeft: '←',
  ArrowRight: '→',
  ArrowUp: '↑',
  ArrowDown: '↓',
  Escape: 'Esc',
};

/** A binding as the user reads it: "⌘K" on macOS, "Ctrl+K" elsewhere. */
export function formatCombination(binding: ShortcutBinding, platform: Platform = currentPlatform()): string {
  const key = KEY_NAMES[binding.key] ?? (binding.key.length === 1 ? binding.key.toUpperCase() : binding.key);
  const mac = platform === 'mac';
  const both = binding.modifiers_ctrl && binding.modifiers_meta;
  const parts: string[] = [];
  if (binding.modifiers_ctrl && (!both || !mac)) parts.push(mac ? '⌃' : 'Ctrl');
  if (binding.modifiers_meta && (!both || mac)) parts.push(mac ? '⌘' : platform === 'windows' ? 'Win' : 'Super');
  if (binding.modifiers_alt) parts.push(mac ? '⌥' : 'Alt');
  if (binding.modifiers_shift) parts.push(mac ? '⇧' : 'Shift');
  parts.push(key);
  return mac ? parts.join('') : parts.join('+');
}

/** The enabled combinations bound to `commands` (in their order), joined by `separator`; "—" when none. */
export function combinationsFor(
  bindings: readonly ShortcutBinding[],
  commands: string | readonly string[],
  separator = ' / ',
  platform?: Platform,
): string {
  const wanted = typeof commands === 'string' ? [commands] : commands;
  const found = wanted.flatMap((command) =>
    bindings.filter((binding) => binding.enabled && binding.command_id === command),
  );
  return found.length > 0 ? found.map((binding) => formatCombination(binding, platform)).join(separator) : '—';
}
