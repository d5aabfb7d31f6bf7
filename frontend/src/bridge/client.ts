// invoke/listen on top of the shell object: request ids, pending answers,
// JSON on both sides and event fan-out.
import type { Invoke } from './commands';
import type { Listen } from './events';
import { connectOnce, createFanOut, createRequests, randomRequestId, type Pending } from './messaging';
import { loadShellText, type ShellObject } from './shell';

export interface BridgeClient {
  invoke: Invoke;
  listen: Listen;
  /** The connected shell object (connecting on first use). */
  shell(): Promise<ShellObject>;
}

export interface BridgeOptions {
  /** Reads the JSON text of a large answer from the URL the shell names. */
  loadText?: (url: string) => Promise<string>;
  /**
   * The first request id. Random by default, so that an answer meant for
   * the page before a reload cannot settle a request of the page after it.
   */
  firstRequestId?: number;
}

/** Builds a client over whatever `connect` yields; the connection is made once and retried after a failure. */
export function createBridgeClient(
  connect: () => Promise<ShellObject>,
  { loadText = loadShellText, firstRequestId = randomRequestId() }: BridgeOptions = {},
): BridgeClient {
  const events = createFanOut('event');
  const requests = createRequests(
    () => shell(),
    (object: ShellObject, id, command, argsJson) => object.invoke(id, command, argsJson),
    firstRequestId,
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

  const invoke: Invoke = (command, args = {}) => requests.send(command, args);

  const listen: Listen = (event, handler) => {
    const unlisten = events.add(event, handler);
    shell().catch((error: unknown) => console.error(`Cannot listen to ${event}:`, error));
    return unlisten;
  };

  return { invoke, listen, shell };
}
