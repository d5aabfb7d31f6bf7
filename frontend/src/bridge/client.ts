// invoke/listen on top of the shell object: request ids, pending answers,
// JSON on both sides and event fan-out.
import { loadShellText, type ShellObject } from './shell';

export type EventHandler<T> = (payload: T) => void;
export type Unlisten = () => void;

export interface BridgeClient {
  /**
   * Runs a back-end command. Resolves with its success value; rejects with its
   * error value as the back end sent it (a string for most commands, an
   * object with "type" for the emergency-data ones), or with an Error when
   * the request could not be sent or the answer could not be read.
   */
  invoke<T>(command: string, args?: object): Promise<T>;
  /**
   * Calls `handler` with the payload of every `event` from now on, in the
   * order the back end emitted them. The returned function stops it; calling
   * it again does nothing.
   */
  listen<T>(event: string, handler: EventHandler<T>): Unlisten;
  /** The connected shell object (connecting on first use). */
  shell(): Promise<ShellObject>;
}

interface Pending {
  resolve: (value: unknown) => void;
  reject: (reason: unknown) => void;
}

function reportListenerError(event: string, error: unknown): void {
  console.error(`Listener of ${event} failed:`, error);
}

export interface BridgeOptions {
  /** Reads the JSON text of a large answer from the URL the shell names. */
  loadText?: (url: string) => Promise<string>;
}

/** Builds a client over whatever `connect` yields; the connection is made once and retried after a failure. */
export function createBridgeClient(
  connect: () => Promise<ShellObject>,
  { loadText = loadShellText }: BridgeOptions = {},
): BridgeClient {
  const pending = new Map<number, Pending>();
  const listeners = new Map<string, Set<{ handler: EventHandler<unknown> }>>();
  let nextId = 1;
  let connection: Promise<ShellObject> | null = null;

  function settle(request: Pending, ok: boolean, text: string): void {
    let value: unknown;
    try {
      value = JSON.parse(text);
    } catch (error) {
      request.reject(new Error(`Unreadable answer from the back end: ${String(error)}`));
      return;
    }
    if (ok) request.resolve(value);
    else request.reject(value);
  }

  function onAnswer(id: number, ok: boolean, text: string): void {
    const request = pending.get(id);
    if (!request) return;
    pending.delete(id);
    settle(request, ok, text);
  }

  function onStoredAnswer(id: number, ok: boolean, url: string): void {
    const request = pending.get(id);
    if (!request) return;
    pending.delete(id);
    loadText(url).then(
      (text) => settle(request, ok, text),
      (error: unknown) => request.reject(new Error(`Cannot read the answer from the back end: ${String(error)}`)),
    );
  }

  function onEvent(event: string, text: string): void {
    const registered = listeners.get(event);
    if (!registered || registered.size === 0) return;
    let payload: unknown;
    try {
      payload = JSON.parse(text);
    } catch (error) {
      console.error(`Unreadable payload of ${event}:`, error);
      return;
    }
    for (const entry of [...registered]) {
      if (!registered.has(entry)) continue;
      try {
        entry.handler(payload);
      } catch (error) {
        reportListenerError(event, error);
      }
    }
  }

  function shell(): Promise<ShellObject> {
    if (!connection) {
      connection = connect().then(
        (object) => {
          object.answered.connect(onAnswer);
          object.answerStored.connect(onStoredAnswer);
          object.eventRaised.connect(onEvent);
          return object;
        },
        (error: unknown) => {
          connection = null;
          throw error;
        },
      );
    }
    return connection;
  }

  function invoke<T>(command: string, args: object = {}): Promise<T> {
    let argsJson: string;
    try {
      argsJson = JSON.stringify(args);
    } catch (error) {
      return Promise.reject(new Error(`Cannot send the arguments of ${command}: ${String(error)}`));
    }
    const id = nextId++;
    return new Promise<T>((resolve, reject) => {
      pending.set(id, { resolve: resolve as (value: unknown) => void, reject });
      shell().then(
        (object) => object.invoke(id, command, argsJson),
        (error: unknown) => {
          pending.delete(id);
          reject(error);
        },
      );
    });
  }

  function listen<T>(event: string, handler: EventHandler<T>): Unlisten {
    let registered = listeners.get(event);
    if (!registered) {
      registered = new Set();
      listeners.set(event, registered);
    }
    const entry = { handler: handler as EventHandler<unknown> };
    registered.add(entry);
    shell().catch((error: unknown) => console.error(`Cannot listen to ${event}:`, error));
    return () => {
      registered.delete(entry);
    };
  }

  return { invoke, listen, shell };
}
