// Panning a zoomed photo by dragging it: the pan follows the pointer from
// where the button went down until it comes up or leaves the view.
import { useRef, useState, type MouseEvent } from 'react';

export interface Pan {
  x: number;
  y: number;
}

interface Drag {
  x: number;
  y: number;
  panX: number;
  panY: number;
}

export interface PanDrag {
  dragging: boolean;
  /** Starts a drag from `pan` when `zoomed`; at fit the photo does not move. */
  start(event: MouseEvent, zoomed: boolean): void;
  move(event: MouseEvent): void;
  end(): void;
}

/** A drag that moves the photo from `pan` through `setPan`. */
export function usePanDrag(pan: Pan, setPan: (pan: Pan) => void): PanDrag {
  const drag = useRef<Drag | null>(null);
  const [dragging, setDragging] = useState(false);
  return {
    dragging,
    start: (event, zoomed) => {
      if (!zoomed) return;
      drag.current = { x: event.clientX, y: event.clientY, panX: pan.x, panY: pan.y };
      setDragging(true);
    },
    move: (event) => {
      const from = drag.current;
      if (from) setPan({ x: from.panX + event.clientX - from.x, y: from.panY + event.clientY - from.y });
    },
    end: () => {
      drag.current = null;
      setDragging(false);
    },
  };
}
