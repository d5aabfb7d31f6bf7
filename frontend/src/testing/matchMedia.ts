// A controllable stand-in for window.matchMedia('(prefers-color-scheme: dark)').
import { vi } from 'vitest';

export interface FakeColourScheme {
  /** Switches the system preference and tells the listeners. */
  set(prefersDark: boolean): void;
  /** Removes the stand-in again. */
  restore(): void;
}

export function fakeColourScheme(prefersDark: boolean): FakeColourScheme {
  const listeners = new Set<() => void>();
  let dark = prefersDark;
  const query = {
    get matches() {
      return dark;
    },
    media: '(prefers-color-scheme: dark)',
    addEventListener: (_: string, listener: () => void) => listeners.add(listener),
    removeEventListener: (_: string, listener: () => void) => listeners.delete(listener),
  };
  const original = window.matchMedia;
  window.matchMedia = vi.fn(() => query as unknown as MediaQueryList);
  return {
    set(value) {
      dark = value;
      listeners.forEach((listener) => listener());
    },
    restore() {
      window.matchMedia = original;
    },
  };
}
