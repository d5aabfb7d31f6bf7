// What a key press means while a shortcut chip is capturing.

/** Keys that only modify others; pressed alone they record nothing. */
const LONE_MODIFIERS = new Set(['Control', 'Shift', 'Alt', 'Meta', 'ContextMenu', 'OS']);

/** The fields a captured key press sets on a binding. */
export interface CapturedKeys {
  key: string;
  code: string;
  modifiers_ctrl: boolean;
  modifiers_alt: boolean;
  modifiers_shift: boolean;
  modifiers_meta: boolean;
}

export type CaptureStep = { kind: 'cancel' } | { kind: 'ignore' } | { kind: 'record'; keys: CapturedKeys };

type KeyPress = Pick<KeyboardEvent, 'key' | 'code' | 'ctrlKey' | 'altKey' | 'shiftKey' | 'metaKey'>;

/** Escape cancels, a lone modifier is ignored, any other key is recorded with the modifiers exactly as held. */
export function captureStep(event: KeyPress): CaptureStep {
  if (event.key === 'Escape') return { kind: 'cancel' };
  if (LONE_MODIFIERS.has(event.key)) return { kind: 'ignore' };
  return {
    kind: 'record',
    keys: {
      key: event.key,
      code: event.code,
      modifiers_ctrl: event.ctrlKey,
      modifiers_alt: event.altKey,
      modifiers_shift: event.shiftKey,
      modifiers_meta: event.metaKey,
    },
  };
}
