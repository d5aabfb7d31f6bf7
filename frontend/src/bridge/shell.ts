// The shell's side of the bridge as the page sees it: the objects the
// desktop shell publishes over Qt's web channel, "bridge" for commands and
// events and "services" for the desktop services.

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
  /** (event names, payloads as JSON text): the events since the last delivery, in the order the back end emitted them. */
  eventsRaised: ShellSignal<[string[], string[]]>;
  /** True when the shell was built for development (debug build). */
  developmentBuild: boolean;
}

/** The desktop-services object the shell publishes. */
export interface ServicesObject {
  /** Runs a desktop service; the outcome comes back through `answered`. */
  call(requestId: number, service: string, argsJson: string): void;
  /** (request id, ok, JSON text): the service's answer, or its error message as a JSON string. */
  answered: ShellSignal<[number, boolean, string]>;
  /** (name, payload as JSON text): drag and drop, menu activations, update progress. */
  notified: ShellSignal<[string, string]>;
}

/** Everything the shell published to the page. */
export interface ShellChannel {
  bridge: ShellObject;
  /** Null when the shell offers no desktop services. */
  services: ServicesObject | null;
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

/** True when the page runs inside the desktop shell (its channel transport is in the page). */
export function insideShell(globals: ShellGlobals = globalThis as ShellGlobals): boolean {
  return Boolean(globals.qt?.webChannelTransport && globals.QWebChannel);
}

/**
 * Connects to the shell's web channel and resolves with the objects it
 * published. Rejects at once when the page is not running inside the desktop
 * shell (no channel transport in the page), or when there is no bridge
 * object. Call it once per page: a second channel on the same transport
 * would take the first one's messages.
 */
export function connectChannel(globals: ShellGlobals = globalThis as ShellGlobals): Promise<ShellChannel> {
  return new Promise((resolve, reject) => {
    const transport = globals.qt?.webChannelTransport;
    const WebChannelClass = globals.QWebChannel;
    if (!transport || !WebChannelClass) {
      reject(new Error('The Loupewise shell bridge is not available in this page'));
      return;
    }
    new WebChannelClass(transport, (channel) => {
      const bridge = channel.objects['bridge'];
      const services = channel.objects['services'];
      if (bridge) resolve({ bridge: bridge as ShellObject, services: (services as ServicesObject | undefined) ?? null });
      else reject(new Error('The Loupewise shell published no bridge object'));
    });
  });
}

/** Connects to the shell's bridge object; see connectChannel(). */
export function connectShell(globals: ShellGlobals = globalThis as ShellGlobals): Promise<ShellObject> {
  return connectChannel(globals).then((channel) => channel.bridge);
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
