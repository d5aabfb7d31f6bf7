import { afterEach, describe, expect, it, vi } from 'vitest';
import { createBridgeClient } from './client';
import { type DevelopmentGlobals, installDevelopmentHooks, LOG_LINE_EVENT } from './development';
import { fakeShell, settle } from './testing';

afterEach(() => vi.restoreAllMocks());

describe('installDevelopmentHooks', () => {
  it('prints back-end log lines and exposes the bridge in development builds', async () => {
    const shell = fakeShell({ developmentBuild: true });
    const client = createBridgeClient(() => Promise.resolve(shell.object));
    const globals: DevelopmentGlobals = {};
    const log = vi.spyOn(console, 'log').mockImplementation(() => {});
    await expect(installDevelopmentHooks(client, globals)).resolves.toBe(true);
    await settle();
    shell.raise(LOG_LINE_EVENT, { line: '[2026-03-01][09:05:07][loupewise_lib][INFO] hello' });
    expect(log).toHaveBeenCalledWith('[2026-03-01][09:05:07][loupewise_lib][INFO] hello');
    expect(globals.loupewise).toBeDefined();
  });

  it('does nothing in release builds', async () => {
    const shell = fakeShell({ developmentBuild: false });
    const client = createBridgeClient(() => Promise.resolve(shell.object));
    const globals: DevelopmentGlobals = {};
    const log = vi.spyOn(console, 'log').mockImplementation(() => {});
    await expect(installDevelopmentHooks(client, globals)).resolves.toBe(false);
    shell.raise(LOG_LINE_EVENT, { line: 'x' });
    expect(log).not.toHaveBeenCalled();
    expect(globals.loupewise).toBeUndefined();
  });
});
