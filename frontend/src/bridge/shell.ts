// The shell's side of the bridge as the page sees it: one object published
// by the desktop shell over Qt's web channel under the name "bridge".

/** A signal of the shell object; handlers run in emission order. */
export interface ShellSignal<Args extends unknown[]> {
  connect(handler: (...args: Args) => void): void;
  disconnect(handler: (...args: Args) => void): void;
}

/** The bridge object the shell publishes. */
export interface ShellObject {
  /** Runs a command on a worker; the outcome comes back through `answered`. */
  invoke(requestId: number, command: string, argsJson: string): void;
  /** (request id, ok, outcome as JSON text): the success value or the error value. */
  answered: ShellSignal<[number, boolean, string]>;
  /** (request id, ok, URL): a large outcome, whose JSON text the URL yields once. */
  answerStored: ShellSignal<[number, boolean, string]>;
  /** (event name, payload as JSON text), in the order the back end emitted them. */
  eventRaised: ShellSignal<[string, string]>;
  /** True when the shell was built for development (debug build). */
  developmentBuild: boolean;
}

interface WebChannel {
  objects: Record<string, unknown>;
}

type WebChannelConstructor = new (transport: unknown, ready: (channel: WebChannel) => void) => unknown;

/** What the shell puts into the page's global scope before any script runs. */
export interface ShellGlobals {
  qt?: { webChannelTransport?: unknown };
  QWebChannel?: WebChannelConstructor;
}

/**
 * Connects to the shell's bridge object. Rejects at once when the page is not
 * running inside the desktop shell (no channel transport in the page).
 */
export function connectShell(globals: ShellGlobals = globalThis as ShellGlobals): Promise<ShellObject> {
  return new Promise((resolve, reject) => {
    const transport = globals.qt?.webChannelTransport;
    const WebChannelClass = globals.QWebChannel;
    if (!transport || !WebChannelClass) {
      reject(new Error('The Loupewise shell bridge is not available in this page'));
      return;
    }
    new WebChannelClass(transport, (channel) => {
      const bridge = channel.objects['bridge'];
      if (bridge) resolve(bridge as ShellObject);
      else reject(new Error('The Loupewise shell published no bridge object'));
    });
  });
}

/**
 * Reads the text a shell URL yields (a large answer at ipc://localhost/…).
 * The web view's fetch() does not take custom schemes, XMLHttpRequest does.
 */
export function loadShellText(url: string): Promise<string> {
  return new Promise((resolve, reject) => {
    const request = new XMLHttpRequest();
    request.open('GET', url);
    request.responseType = 'text';
    request.onload = () =>
      request.status === 200
        ? resolve(request.responseText)
        : reject(new Error(`Cannot read ${url}: status ${request.status}`));
    request.onerror = () => reject(new Error(`Cannot read ${url}`));
    request.send();
  });
}
