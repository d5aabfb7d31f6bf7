// Development builds of the shell forward every back-end log line to the
// page's console and expose the bridge to the DevTools console (and to the
// end-to-end tests) as `window.loupewise`: invoke and listen, the desktop
// services, `callService` for calling a service by name (the shell's
// test entry points among them) and `pageCalls`, how often the page itself
// invoked each command (the tests' own invokes are not counted). Release
// builds do none of it.
import type { BridgeClient } from './client';
import type { ShellServices } from './services';

/** The event that carries one back-end log line. */
export const LOG_LINE_EVENT = 'log://line';

export interface DevelopmentExtras {
  /** The desktop services of the page. */
  services?: () => ShellServices;
  /** Calls a desktop service by name; absent outside the shell. */
  callService?: <T>(service: string, args?: object) => Promise<T>;
  /** Starts counting the page's own commands: called with the function to call for each. */
  countPageCalls?: (count: (command: string) => void) => void;
}

export type DevelopmentGlobals = {
  loupewise?: Pick<BridgeClient, 'invoke' | 'listen'> & {
    services?: ShellServices;
    callService?: DevelopmentExtras['callService'];
    /** How many times the page invoked each command so far. */
    pageCalls?: () => Record<string, number>;
  };
};

/** Turns the development aids on when the shell is a development build; resolves to whether it is. */
export async function installDevelopmentHooks(
  client: BridgeClient,
  globals: DevelopmentGlobals = globalThis as DevelopmentGlobals,
  extras: DevelopmentExtras = {},
): Promise<boolean> {
  const shell = await client.shell();
  if (!shell.developmentBuild) return false;
  client.listen(LOG_LINE_EVENT, (payload) => console.log(payload.line));
  const calls: Record<string, number> = {};
  extras.countPageCalls?.((command) => void (calls[command] = (calls[command] ?? 0) + 1));
  globals.loupewise = {
    invoke: client.invoke,
    listen: client.listen,
    // A getter, so that services replaced later are the ones seen.
    get services() {
      return extras.services?.();
    },
    callService: extras.callService,
    pageCalls: () => ({ ...calls }),
  };
  return true;
}
