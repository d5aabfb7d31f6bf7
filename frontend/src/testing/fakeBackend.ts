// A back end for tests of logic that takes `invoke` and `listen` as
// arguments: commands answered by handlers, calls recorded, events raised.

export type Handler = (args: Record<string, unknown>) => unknown;

export interface FakeBackend {
  invoke: <T>(command: string, args?: object) => Promise<T>;
  listen: <T>(event: string, handler: (payload: T) => void) => () => void;
  /** Answers `command` with the handler's value (a thrown value rejects). */
  on(command: string, handler: Handler): void;
  emit(event: string, payload: unknown): void;
  /** The calls so far, in order. */
  calls: { command: string; args: Record<string, unknown> }[];
  callsOf(command: string): Record<string, unknown>[];
}

/** A fake back end; commands without a handler reject with "Command not available yet". */
export function fakeBackend(): FakeBackend {
  const handlers = new Map<string, Handler>();
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const calls: FakeBackend['calls'] = [];
  return {
    calls,
    invoke: <T>(command: string, args: object = {}) => {
      calls.push({ command, args: args as Record<string, unknown> });
      const handler = handlers.get(command);
      if (!handler) return Promise.reject(`Command not available yet: ${command}`);
      try {
        return Promise.resolve(handler(args as Record<string, unknown>) as T);
      } catch (error) {
        return Promise.reject(error);
      }
    },
    listen: <T>(event: string, handler: (payload: T) => void) => {
      const set = listeners.get(event) ?? new Set();
      listeners.set(event, set);
      const entry = handler as (payload: unknown) => void;
      set.add(entry);
      return () => set.delete(entry);
    },
    on: (command, handler) => handlers.set(command, handler),
    emit: (event, payload) => listeners.get(event)?.forEach((handler) => handler(payload)),
    callsOf: (command) => calls.filter((call) => call.command === command).map((call) => call.args),
  };
}
