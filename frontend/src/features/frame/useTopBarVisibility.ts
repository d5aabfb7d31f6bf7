// When the auto-hiding top menu bar is shown: while the pointer is over the
// bar or the trigger strip, while it is held (pinned or holding an open
// popover), and for 300 ms after the pointer left it.
import { useCallback, useEffect, useRef, useState } from 'react';

/** Milliseconds between the pointer leaving the bar and the bar sliding out. */
export const TOP_BAR_HIDE_DELAY_MS = 300;

export interface TopBarVisibility {
  visible: boolean;
  /** The pointer entered the bar or the trigger strip. */
  enter(): void;
  /** The pointer left the bar or the trigger strip. */
  leave(): void;
}

/**
 * `held` is true while the bar is pinned or a popover of it is open. Leaving
 * while held changes nothing, so the bar stays shown after it is released
 * until the pointer enters and leaves it again.
 */
export function useTopBarVisibility(held: boolean): TopBarVisibility {
  const [hovered, setHovered] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const heldNow = useRef(held);
  heldNow.current = held;

  const cancel = useCallback(() => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  }, []);

  const enter = useCallback(() => {
    cancel();
    setHovered(true);
  }, [cancel]);

  const leave = useCallback(() => {
    if (heldNow.current) return;
    cancel();
    timer.current = setTimeout(() => {
      timer.current = null;
      setHovered(false);
    }, TOP_BAR_HIDE_DELAY_MS);
  }, [cancel]);

  useEffect(() => cancel, [cancel]);

  return { visible: hovered || held, enter, leave };
}
