// Stand-ins for the shell's bridge and services objects, for unit tests of
// anything that talks to the back end: they record requests, answer them on
// demand and raise events.
import type { ServicesObject, ShellObject, ShellSignal } from './shell';

export interface FakeSignal<Args extends unknown[]> extends ShellSignal<Args> {
  fire(...args: Args): void;
}

export function fakeSignal<Args extends unknown[]>(): FakeSignal<Args> {
  const handlers: Array<(...args: Args) => void> = [];
  return {
    connect: (handler) => void handlers.push(handler),
    disconnect: (handler) => {
      const index = handlers.indexOf(handler);
      if (index >= 0) handlers.splice(index, 1);
    },
    fire: (...args) => [...handlers].forEach((handler) => handler(...args)),
  };
}

export interface SentRequest {
  id: number;
  command: string;
  args: unknown;
}

export interface FakeShell {
  object: ShellObject & {
    answered: FakeSignal<[number, boolean, string]>;
    answerStored: FakeSignal<[number, boolean, string]>;
    eventsRaised: FakeSignal<[string[], string[]]>;
  };
  /** Requests in the order the page sent them. */
  sent: SentRequest[];
  /** Answers request `id` with a success value. */
  succeed(id: number, value: unknown): void;
  /** Answers request `id` with an error value. */
  fail(id: number, error: unknown): void;
  /** Answers request `id` the way large answers come: by a URL that `loadText` must read. */
  store(id: number, ok: boolean, url: string): void;
  /** Raises an event with a JSON payload. */
  raise(event: string, payload: unknown): void;
}

export function fakeShell(options: { developmentBuild?: boolean } = {}): FakeShell {
  const sent: SentRequest[] = [];
  const answered = fakeSignal<[number, boolean, string]>();
  const answerStored = fakeSignal<[number, boolean, string]>();
  const eventsRaised = fakeSignal<[string[], string[]]>();
  return {
    object: {
      invoke: (id, command, argsJson) => void sent.push({ id, command, args: JSON.parse(argsJson) }),
      answered,
      answerStored,
      eventsRaised,
      developmentBuild: options.developmentBuild ?? false,
    },
    sent,
    succeed: (id, value) => answered.fire(id, true, JSON.stringify(value)),
    fail: (id, error) => answered.fire(id, false, JSON.stringify(error)),
    store: (id, ok, url) => answerStored.fire(id, ok, url),
    raise: (event, payload) => eventsRaised.fire([event], [JSON.stringify(payload)]),
  };
}

/** Lets pending promise callbacks run. */
export function settle(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

export interface ServiceCall {
  id: number;
  service: string;
  args: Record<string, unknown>;
}

export interface FakeServicesObject {
  object: ServicesObject & {
    answered: FakeSignal<[number, boolean, string]>;
    notified: FakeSignal<[string, string]>;
  };
  /** Calls in the order the page made them. */
  calls: ServiceCall[];
  /** Answers call `id` with a value. */
  succeed(id: number, value?: unknown): void;
  /** Answers call `id` with an error message. */
  fail(id: number, message: string): void;
  /** Sends a notification with a JSON payload. */
  notify(name: string, payload: unknown): void;
}

/** A stand-in for the shell's "services" object. */
export function fakeServicesObject(): FakeServicesObject {
  const calls: ServiceCall[] = [];
  const answered = fakeSignal<[number, boolean, string]>();
  const notified = fakeSignal<[string, string]>();
  return {
    object: {
      call: (id, service, argsJson) => void calls.push({ id, service, args: JSON.parse(argsJson) }),
      answered,
      notified,
    },
    calls,
    succeed: (id, value = null) => answered.fire(id, true, JSON.stringify(value)),
    fail: (id, message) => answered.fire(id, false, JSON.stringify(message)),
    notify: (name, payload) => notified.fire(name, JSON.stringify(payload)),
  };
}
