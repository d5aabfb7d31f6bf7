// Capturing a key combination for a shortcut chip. While capturing, every
// key press in the window is taken before any other handler and goes no
// further, so neither the keyboard controller nor the dialog sees it.
import { useEffect, useRef, useState } from 'react';
import { captureStep, type CapturedKeys } from './capture';

/**
 * `start()` begins capturing; `cancel()` ends it without saving. Escape
 * cancels, lone modifiers are ignored, other keys replace the record so
 * far (`pressed`); releasing a key while a record exists calls
 * `onCaptured` with it and ends the capture.
 */
export function useKeyCapture(onCaptured: (keys: CapturedKeys) => void) {
  const [capturing, setCapturing] = useState(false);
  const [pressed, setPressed] = useState<CapturedKeys | null>(null);
  const record = useRef<CapturedKeys | null>(null);
  const done = useRef(onCaptured);
  done.current = onCaptured;

  useEffect(() => {
    if (!capturing) return;
    const stop = () => {
      record.current = null;
      setPressed(null);
      setCapturing(false);
    };
    const onKeyDown = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopImmediatePropagation();
      const step = captureStep(event);
      if (step.kind === 'cancel') stop();
      if (step.kind === 'record') {
        record.current = step.keys;
        setPressed(step.keys);
      }
    };
    const onKeyUp = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopImmediatePropagation();
      const keys = record.current;
      if (!keys) return;
      stop();
      done.current(keys);
    };
    window.addEventListener('keydown', onKeyDown, true);
    window.addEventListener('keyup', onKeyUp, true);
    return () => {
      window.removeEventListener('keydown', onKeyDown, true);
      window.removeEventListener('keyup', onKeyUp, true);
    };
  }, [capturing]);

  return {
    capturing,
    pressed,
    start: () => setCapturing(true),
    cancel: () => {
      record.current = null;
      setPressed(null);
      setCapturing(false);
    },
  };
}
