// The page's only way to the back end: commands (invoke) and events (listen).
import { createBridgeClient } from './client';
import type { Invoke } from './commands';
import { installDevelopmentHooks as installHooks, type DevelopmentGlobals } from './development';
import type { Listen } from './events';
import type { ShellServices } from './services';
import { unavailableServices } from './services-unavailable';
import { createShellServices, type ShellServicesConnection } from './shell-services';
import { connectChannel, insideShell, type ShellChannel } from './shell';

export type * from './commands';
export type * from './events';
export type { Unlisten } from './messaging';
export type * from './services';

// One web channel per page, shared by the command bridge and the services;
// connected on first use and again after a failure.
let channel: Promise<ShellChannel> | null = null;
function shellChannel(): Promise<ShellChannel> {
  if (!channel) {
    channel = connectChannel().catch((error: unknown) => {
      channel = null;
      throw error;
    });
  }
  return channel;
}

const client = createBridgeClient(() => shellChannel().then((connected) => connected.bridge));

// Inside the shell the real desktop services; elsewhere (a browser, tests)
// the stand-in that rejects every call.
const shellServices: ShellServicesConnection | null = insideShell()
  ? createShellServices(() =>
      shellChannel().then(({ services }) => {
        if (!services) throw new Error('The Loupewise shell published no desktop services');
        return services;
      }),
    )
  : null;

// Development builds count the page's own commands (see development.ts).
let countCall: ((command: string) => void) | null = null;

/** Runs a back-end command; rejects with the command's error value. */
export const invoke: Invoke = (command, ...args) => {
  countCall?.(command);
  return client.invoke(command, ...args);
};

/** Subscribes to a back-end event; returns the unsubscribe function. */
export const listen: Listen = (event, handler) => client.listen(event, handler);

/** The URL under which the shell serves the local file at `path` (an absolute path). */
export function assetUrl(path: string): string {
  return `asset://localhost/${encodeURIComponent(path)}`;
}

export const bridgeClient = client;

/**
 * Turns the development aids on when the shell is a development build
 * (see development.ts); resolves to whether it is.
 */
export function installDevelopmentHooks(bridge = client, globals?: DevelopmentGlobals): Promise<boolean> {
  return installHooks(bridge, globals, {
    services,
    callService: shellServices?.call,
    countPageCalls: (count) => void (countCall = count),
  });
}

let currentServices: ShellServices = shellServices?.services ?? unavailableServices;

/** The desktop services (dialogs, clipboard, window, menu, updater, …). */
export function services(): ShellServices {
  return currentServices;
}

/** Replaces the desktop services; the shell connection and tests call it. */
export function setServices(next: ShellServices): void {
  currentServices = next;
}
