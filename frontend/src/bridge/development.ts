// Development builds of the shell forward every back-end log line to the
// page's console and expose the bridge to the DevTools console (and to the
// end-to-end tests) as `window.loupewise`. Release builds do neither.
import type { BridgeClient } from './client';

/** The event that carries one back-end log line. */
export const LOG_LINE_EVENT = 'log://line';

export interface LogLinePayload {
  line: string;
}

export type DevelopmentGlobals = { loupewise?: Pick<BridgeClient, 'invoke' | 'listen'> };

/** Turns the development aids on when the shell is a development build; resolves to whether it is. */
export async function installDevelopmentHooks(
  client: BridgeClient,
  globals: DevelopmentGlobals = globalThis as DevelopmentGlobals,
): Promise<boolean> {
  const shell = await client.shell();
  if (!shell.developmentBuild) return false;
  client.listen<LogLinePayload>(LOG_LINE_EVENT, (payload) => console.log(payload.line));
  globals.loupewise = { invoke: client.invoke, listen: client.listen };
  return true;
}
