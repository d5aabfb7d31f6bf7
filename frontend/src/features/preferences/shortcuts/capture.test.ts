import { describe, expect, it } from 'vitest';
import { captureStep } from './capture';

const press = (key: string, code: string, held: Partial<Record<'ctrlKey' | 'altKey' | 'shiftKey' | 'metaKey', boolean>> = {}) => ({
  key,
  code,
  ctrlKey: false,
  altKey: false,
  shiftKey: false,
  metaKey: false,
  ...held,
});

describe('a key press while capturing', () => {
  it.each(['Control', 'Shift', 'Alt', 'Meta', 'ContextMenu', 'OS'])('ignores %s pressed alone', (key) => {
    expect(captureStep(press(key, `${key}Left`, { shiftKey: key === 'Shift' }))).toEqual({ kind: 'ignore' });
  });

  it('cancels on Escape, even with modifiers held', () => {
    expect(captureStep(press('Escape', 'Escape', { ctrlKey: true }))).toEqual({ kind: 'cancel' });
  });

  it.each([
    ['Shift+A', press('A', 'KeyA', { shiftKey: true }), { key: 'A', code: 'KeyA', s: true, c: false, m: false, a: false }],
    ['Ctrl+K keeps Meta off', press('k', 'KeyK', { ctrlKey: true }), { key: 'k', code: 'KeyK', s: false, c: true, m: false, a: false }],
    ['Meta+Alt+1', press('¡', 'Digit1', { metaKey: true, altKey: true }), { key: '¡', code: 'Digit1', s: false, c: false, m: true, a: true }],
    ['a plain space', press(' ', 'Space'), { key: ' ', code: 'Space', s: false, c: false, m: false, a: false }],
  ])('records %s exactly as held', (_, event, want) => {
    expect(captureStep(event)).toEqual({
      kind: 'record',
      keys: {
        key: want.key,
        code: want.code,
        modifiers_ctrl: want.c,
        modifiers_alt: want.a,
        modifiers_shift: want.s,
        modifiers_meta: want.m,
      },
    });
  });
});
