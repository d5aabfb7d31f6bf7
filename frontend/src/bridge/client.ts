// invoke/listen on top of the shell object: request ids, pending answers,
// JSON on both sides and event fan-out.
import { connectOnce, createFanOut, createRequests, type Pending, type Unlisten } from './messaging';
import { loadShellText, type ShellObject } from './shell';

export type EventHandler<T> = (payload: T) => void;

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

export interface BridgeOptions {
  /** Reads the JSON text of a large answer from the URL the shell names. */
  loadText?: (url: string) => Promise<string>;
}

/** Builds a client over whatever `connect` yields; the connection is made once and retried after a failure. */
export function createBridgeClient(
  connect: () => Promise<ShellObject>,
  { loadText = loadShellText }: BridgeOptions = {},
): BridgeClient {
  const events = createFanOut('event');
  const requests = createRequests(
    () => shell(),
    (object: ShellObject, id, command, argsJson) => object.invoke(id, command, argsJson),
  );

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
    const request = requests.take(id);
    if (request) settle(request, ok, text);
  }

  function onStoredAnswer(id: number, ok: boolean, url: string): void {
    const request = requests.take(id);
    if (!request) return;
    loadText(url).then(
      (text) => settle(request, ok, text),
      (error: unknown) => request.reject(new Error(`Cannot read the answer from the back end: ${String(error)}`)),
    );
  }

  const shell = connectOnce(connect, (object) => {
    object.answered.connect(onAnswer);
    object.answerStored.connect(onStoredAnswer);
    object.eventsRaised.connect((names, payloads) => names.forEach((name, i) => events.dispatch(name, payloads[i] ?? 'null')));
  });

  function invoke<T>(command: string, args: object = {}): Promise<T> {
    return requests.send<T>(command, args);
  }

  function listen<T>(event: string, handler: EventHandler<T>): Unlisten {
    const unlisten = events.add(event, handler);
    shell().catch((error: unknown) => console.error(`Cannot listen to ${event}:`, error));
    return unlisten;
  }

  return { invoke, listen, shell };
}
