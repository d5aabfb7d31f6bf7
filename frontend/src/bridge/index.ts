// The page's only way to the back end: commands (invoke) and events (listen).
import { createBridgeClient, type EventHandler, type Unlisten } from './client';
import { connectShell } from './shell';

export type { EventHandler, Unlisten } from './client';

const client = createBridgeClient(() => connectShell());

/** Runs a back-end command; rejects with the command's error value. */
export function invoke<T>(command: string, args?: object): Promise<T> {
  return client.invoke<T>(command, args);
}

/** Subscribes to a back-end event; returns the unsubscribe function. */
export function listen<T>(event: string, handler: EventHandler<T>): Unlisten {
  return client.listen(event, handler);
}

/** The URL under which the shell serves the local file at `path` (an absolute path). */
export function assetUrl(path: string): string {
  return `asset://localhost/${encodeURIComponent(path)}`;
}

export { installDevelopmentHooks } from './development';
export const bridgeClient = client;

export type * from './services';
import type { ShellServices } from './services';
import { unavailableServices } from './services-unavailable';

let currentServices: ShellServices = unavailableServices;

/** The desktop services (dialogs, clipboard, window, menu, updater, …). */
export function services(): ShellServices {
  return currentServices;
}

/** Replaces the desktop services; the shell connection and tests call it. */
export function setServices(next: ShellServices): void {
  currentServices = next;
}
