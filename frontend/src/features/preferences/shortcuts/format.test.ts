import { describe, expect, it } from 'vitest';
import { bindingsOf, DEFAULT_BINDINGS } from './bindings';
import { formatCombination, formatCombinations, keyPlatformOf, type Combination, type KeyPlatform } from './format';

const NONE = { modifiers_ctrl: false, modifiers_alt: false, modifiers_shift: false, modifiers_meta: false };
const combo = (key: string, mods: Partial<Combination> = {}): Combination => ({ key, ...NONE, ...mods });
const ctrlOrMeta = { modifiers_ctrl: true, modifiers_meta: true };

describe('formatting a combination', () => {
  const cases: [string, Combination, Record<KeyPlatform, string>][] = [
    ['the Ctrl-or-Command pair', combo('k', ctrlOrMeta), { macos: '⌘K', windows: 'Ctrl+K', linux: 'Ctrl+K' }],
    ['Ctrl alone', combo('k', { modifiers_ctrl: true }), { macos: '⌃K', windows: 'Ctrl+K', linux: 'Ctrl+K' }],
    ['Meta alone', combo('k', { modifiers_meta: true }), { macos: '⌘K', windows: 'Win+K', linux: 'Win+K' }],
    [
      'every modifier in order',
      combo('a', { modifiers_ctrl: true, modifiers_alt: true, modifiers_shift: true }),
      { macos: '⌃⌥⇧A', windows: 'Ctrl+Alt+Shift+A', linux: 'Ctrl+Alt+Shift+A' },
    ],
    [
      'Meta before Ctrl when only one stands for itself',
      combo('x', { modifiers_meta: true, modifiers_shift: true }),
      { macos: '⌘⇧X', windows: 'Win+Shift+X', linux: 'Win+Shift+X' },
    ],
    ['the space bar', combo(' '), { macos: 'Space', windows: 'Space', linux: 'Space' }],
    ['a comma with the pair', combo(',', ctrlOrMeta), { macos: '⌘,', windows: 'Ctrl+,', linux: 'Ctrl+,' }],
    ['an unnamed key name', combo('F5', { modifiers_alt: true }), { macos: '⌥F5', windows: 'Alt+F5', linux: 'Alt+F5' }],
    ['a symbol that Shift makes', combo('?', { modifiers_shift: true }), { macos: '?', windows: '?', linux: '?' }],
    ['a shifted letter keeps Shift', combo('Z', { ...ctrlOrMeta, modifiers_shift: true }), { macos: '⌘⇧Z', windows: 'Ctrl+Shift+Z', linux: 'Ctrl+Shift+Z' }],
  ];
  it.each(cases)('%s', (_, combination, expected) => {
    for (const platform of ['macos', 'windows', 'linux'] as const) {
      expect(formatCombination(combination, platform)).toBe(expected[platform]);
    }
  });

  it.each([
    ['ArrowUp', '↑'],
    ['ArrowDown', '↓'],
    ['ArrowLeft', '←'],
    ['ArrowRight', '→'],
    ['Escape', 'Esc'],
    ['Enter', '↵'],
    ['Backspace', '⌫'],
    ['Delete', '⌦'],
    ['Tab', '⇥'],
    ['é', 'É'],
    ['PageDown', 'PageDown'],
  ])('writes the key %s as %s', (key, shown) => {
    expect(formatCombination(combo(key), 'linux')).toBe(shown);
  });

  it('joins several bindings and shows a dash for none', () => {
    expect(formatCombinations([combo('ArrowRight'), combo('d')], 'windows')).toBe('→ / D');
    expect(formatCombinations([], 'macos')).toBe('—');
  });

  it.each([
    ['rating.keep', 'linux', '1 / F / Space'],
    ['nav.next', 'macos', '→ / D'],
    ['app.commandPalette', 'windows', 'Ctrl+K'],
    ['app.preferences', 'macos', '⌘,'],
    ['no.such.command', 'linux', '—'],
  ] as const)('the default keys of %s on %s read %s', (command, platform, text) => {
    expect(formatCombinations(bindingsOf(DEFAULT_BINDINGS, command), platform)).toBe(text);
  });

  it.each([
    ['macos', 'macos'],
    ['windows', 'windows'],
    ['linux', 'linux'],
    ['freebsd', 'linux'],
    [null, 'macos'],
  ] as const)('takes the platform name %s as %s', (name, platform) => {
    expect(keyPlatformOf(name)).toBe(platform);
  });
});
