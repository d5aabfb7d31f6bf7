// A development aid: makes a view throw while drawing, so the error screen
// and its crash record can be seen (and tested end to end) on demand.
import { create } from 'zustand';

interface CrashRequest {
  message: string | null;
  request(message: string): void;
  clear(): void;
}

export const useCrashRequest = create<CrashRequest>()((set) => ({
  message: null,
  request: (message) => set({ message }),
  clear: () => set({ message: null }),
}));

/** Draws nothing; throws while drawing once a crash has been requested. */
export function CrashOnRequest() {
  const message = useCrashRequest((state) => state.message);
  if (message !== null) throw new Error(message);
  return null;
}

export type CrashRequestGlobals = { loupewiseDebug?: { crash(message?: string): void } };

/** Exposes `window.loupewiseDebug.crash(message)` (development builds call this). */
export function installCrashRequestHook(globals: CrashRequestGlobals = globalThis as CrashRequestGlobals): void {
  globals.loupewiseDebug = {
    crash: (message = 'Rendering failure requested for testing') => useCrashRequest.getState().request(message),
  };
}
