// Pieces shared by the command bridge and the desktop services: requests
// matched to their answers by id, named messages fanned out to listeners,
// and a connection made once on first use.

/** Stops what a listen() started; calling it again does nothing. */
export type Unlisten = () => void;

export interface FanOut {
  /** Calls `handler` with the payload of every `name` message from now on. */
  add<T>(name: string, handler: (payload: T) => void): Unlisten;
  /**
   * Parses `text` as JSON and hands it to the listeners of `name` in the
   * order they were added. An unreadable payload or a failing listener is
   * reported on the console and stops nobody else.
   */
  dispatch(name: string, text: string): void;
}

export function createFanOut(kind: string): FanOut {
  const listeners = new Map<string, Set<{ handler: (payload: unknown) => void }>>();
  return {
    add(name, handler) {
      let registered = listeners.get(name);
      if (!registered) {
        registered = new Set();
        listeners.set(name, registered);
      }
      const entry = { handler: handler as (payload: unknown) => void };
      registered.add(entry);
      return () => {
        registered.delete(entry);
      };
    },
    dispatch(name, text) {
      const registered = listeners.get(name);
      if (!registered || registered.size === 0) return;
      let payload: unknown;
      try {
        payload = JSON.parse(text);
      } catch (error) {
        console.error(`Unreadable payload of ${kind} ${name}:`, error);
        return;
      }
      for (const entry of [...registered]) {
        if (!registered.has(entry)) continue;
        try {
          entry.handler(payload);
        } catch (error) {
          console.error(`Listener of ${name} failed:`, error);
        }
      }
    },
  };
}

/**
 * The connection `connect` makes, made on first use and shared; `attach`
 * runs once on the connected object. After a failure the next use tries
 * again.
 */
export function connectOnce<T>(connect: () => Promise<T>, attach: (object: T) => void): () => Promise<T> {
  let connection: Promise<T> | null = null;
  return () => {
    if (!connection) {
      connection = connect().then(
        (object) => {
          attach(object);
          return object;
        },
        (error: unknown) => {
          connection = null;
          throw error;
        },
      );
    }
    return connection;
  };
}

export interface Pending {
  resolve: (value: unknown) => void;
  reject: (reason: unknown) => void;
}

export interface Requests {
  /**
   * Sends the request `name` with `args` as JSON under a fresh id once
   * connected; the promise settles when the answer is taken and settled.
   * Rejects at once when the arguments cannot be sent or the connection
   * fails.
   */
  send<T>(name: string, args: object): Promise<T>;
  /** The waiting request `id`, removed from the table; none for an unknown or answered id. */
  take(id: number): Pending | undefined;
}

const MAX_REQUEST_ID = 0x7fffffff;

/**
 * A first request id somewhere in the lower half of the id range: a page
 * that reloads starts far from the ids its previous life may still get
 * answers for, and has room to count up before wrapping.
 */
export function randomRequestId(): number {
  return 1 + Math.floor(Math.random() * 0x3fffffff);
}

export function createRequests<O>(
  connected: () => Promise<O>,
  transmit: (object: O, id: number, name: string, argsJson: string) => void,
  firstId = 1,
): Requests {
  const pending = new Map<number, Pending>();
  let nextId = firstId;
  return {
    send<T>(name: string, args: object) {
      let argsJson: string;
      try {
        argsJson = JSON.stringify(args);
      } catch (error) {
        return Promise.reject(new Error(`Cannot send the arguments of ${name}: ${String(error)}`));
      }
      const id = nextId;
      nextId = nextId >= MAX_REQUEST_ID ? 1 : nextId + 1;
      return new Promise<T>((resolve, reject) => {
        pending.set(id, { resolve: resolve as (value: unknown) => void, reject });
        connected().then(
          (object) => transmit(object, id, name, argsJson),
          (error: unknown) => {
            pending.delete(id);
            reject(error);
          },
        );
      });
    },
    take(id) {
      const request = pending.get(id);
      pending.delete(id);
      return request;
    },
  };
}
