import { afterEach, describe, expect, it, vi } from 'vitest';
import { createBridgeClient } from './client';
import { type DevelopmentGlobals, installDevelopmentHooks, LOG_LINE_EVENT } from './development';
import { unavailableServices } from './services-unavailable';
import { fakeShell, settle } from './testing';

afterEach(() => vi.restoreAllMocks());

const services = unavailableServices;
const callService = vi.fn();
let countCall: ((command: string) => void) | null = null;

async function install(developmentBuild: boolean) {
  const shell = fakeShell({ developmentBuild });
  const client = createBridgeClient(() => Promise.resolve(shell.object));
  const globals: DevelopmentGlobals = {};
  const log = vi.spyOn(console, 'log').mockImplementation(() => {});
  countCall = null;
  const installed = await installDevelopmentHooks(client, globals, {
    services: () => services,
    callService,
    countPageCalls: (count) => void (countCall = count),
  });
  await settle();
  return { shell, client, globals, log, installed };
}

describe('installDevelopmentHooks', () => {
  it('prints back-end log lines and exposes the bridge in development builds', async () => {
    const { shell, client, globals, log, installed } = await install(true);
    shell.raise(LOG_LINE_EVENT, { line: '[2026-03-01][09:05:07][loupewise_lib][INFO] hello' });
    expect(installed).toBe(true);
    expect(log).toHaveBeenCalledWith('[2026-03-01][09:05:07][loupewise_lib][INFO] hello');
    expect(globals.loupewise?.invoke).toBe(client.invoke);
    expect(globals.loupewise?.services).toBe(services);
    expect(globals.loupewise?.callService).toBe(callService);
  });

  it('counts the commands the page calls, apart from those of the console', async () => {
    const { globals } = await install(true);
    countCall?.('get_assets_window');
    countCall?.('get_assets_window');
    countCall?.('list_folders');
    expect(globals.loupewise?.pageCalls?.()).toEqual({ get_assets_window: 2, list_folders: 1 });
  });

  it('does nothing in release builds', async () => {
    const { shell, globals, log, installed } = await install(false);
    shell.raise(LOG_LINE_EVENT, { line: 'x' });
    expect(installed).toBe(false);
    expect(log).not.toHaveBeenCalled();
    expect(globals.loupewise).toBeUndefined();
    expect(countCall).toBeNull();
  });
});
