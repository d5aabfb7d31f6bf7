// Test environment: what jsdom lacks and the UI libraries expect, and a
// clean document after every test.
import { cleanup } from '@testing-library/react';
import { afterEach } from 'vitest';

class NoResizeObserver {
  observe() {}
  unobserve() {}
  disconnect() {}
}
globalThis.ResizeObserver ??= NoResizeObserver as unknown as typeof ResizeObserver;

if (typeof globalThis.PointerEvent === 'undefined') {
  class PointerEventLike extends MouseEvent {
    pointerId: number;
    constructor(type: string, init: PointerEventInit = {}) {
      super(type, init);
      this.pointerId = init.pointerId ?? 1;
    }
  }
  globalThis.PointerEvent = PointerEventLike as unknown as typeof PointerEvent;
}

afterEach(() => {
  cleanup();
  localStorage.clear();
  document.documentElement.className = '';
});
