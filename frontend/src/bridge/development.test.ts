import { afterEach, describe, expect, it, vi } from 'vitest';
import { createBridgeClient } from './client';
import { type DevelopmentGlobals, installDevelopmentHooks, LOG_LINE_EVENT } from './development';
import { unavailableServices } from './services-unavailable';
import { fakeShell, settle } from './testing';

afterEach(() => vi.restoreAllMocks());

const services = unavailableServices;
const callService = vi.fn();

async function install(developmentBuild: boolean) {
  const shell = fakeShell({ developmentBuild });
  const client = createBridgeClient(() => Promise.resolve(shell.object));
  const globals: DevelopmentGlobals = {};
  const log = vi.spyOn(console, 'log').mockImplementation(() => {});
  const installed = await installDevelopmentHooks(client, globals, { services: () => services, callService });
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

  it('does nothing in release builds', async () => {
    const { shell, globals, log, installed } = await install(false);
    shell.raise(LOG_LINE_EVENT, { line: 'x' });
    expect(installed).toBe(false);
    expect(log).not.toHaveBeenCalled();
    expect(globals.loupewise).toBeUndefined();
  });
});
