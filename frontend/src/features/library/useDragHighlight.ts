// Whether something is being dragged over an element, from the window's
// drag-and-drop notifications (positions in physical pixels).
import { useEffect, useState, type RefObject } from 'react';
import { services, type PhysicalPosition } from '../../bridge';

/** Whether a drag notification's position lies over `element`. */
export function dragIsOver(element: HTMLElement | null, position: PhysicalPosition): boolean {
  if (!element) return false;
  const scale = window.devicePixelRatio || 1;
  const x = position.x / scale;
  const y = position.y / scale;
  const box = element.getBoundingClientRect();
  return x >= box.left && x < box.right && y >= box.top && y < box.bottom;
}

/** True while a drag is over `target`; leaving or dropping ends it, and nothing else happens. */
export function useDragHighlight(target: RefObject<HTMLElement | null>): boolean {
  const [over, setOver] = useState(false);
  useEffect(
    () =>
      services().dragDrop.listen((event) => {
        if (event.type === 'enter' || event.type === 'over') setOver(dragIsOver(target.current, event.position));
        else setOver(false);
      }),
    [target],
  );
  return over;
}
