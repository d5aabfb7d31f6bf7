import { describe, expect, it, vi } from 'vitest';
import { createBridgeClient } from './client';
import { fakeShell, settle } from './testing';

const WINDOW = { folderId: 'f', filter: 'all', offset: 0, limit: 100 };

function connected(options?: { developmentBuild?: boolean }) {
  const shell = fakeShell(options);
  const connect = vi.fn(() => Promise.resolve(shell.object));
  return { shell, connect, client: createBridgeClient(connect, { firstRequestId: 1 }) };
}

describe('invoke', () => {
  it('sends the command with its arguments and resolves with the success value', async () => {
    const { shell, client } = connected();
    const answer = client.invoke('get_asset_detail', { assetId: 'a1' });
    await settle();
    expect(shell.sent).toEqual([{ id: 1, command: 'get_asset_detail', args: { assetId: 'a1' } }]);
    shell.succeed(1, { id: 'a1', fileName: 'IMG_1.CR3' });
    await expect(answer).resolves.toEqual({ id: 'a1', fileName: 'IMG_1.CR3' });
  });

  it('sends an empty object when no arguments are given, and resolves null results', async () => {
    const { shell, client } = connected();
    const answer = client.invoke('list_folders');
    await settle();
    expect(shell.sent[0]?.args).toEqual({});
    shell.succeed(1, null);
    await expect(answer).resolves.toBeNull();
  });

  it.each([
    ['a text error', 'Query error: no such table'],
    ['a typed error', { type: 'FileNotFound' }],
  ])('rejects with the error value as sent (%s)', async (_, error) => {
    const { shell, client } = connected();
    const answer = client.invoke('load_emergency_data', { filename: 'x' });
    await settle();
    shell.fail(1, error);
    await expect(answer).rejects.toEqual(error);
  });

  it('matches answers to requests when they come back out of order', async () => {
    const { shell, client } = connected();
    const first = client.invoke('get_rating_counts', { folderId: 'f1' });
    const second = client.invoke('get_rating_counts', { folderId: 'f2' });
    await settle();
    const [a, b] = shell.sent;
    shell.succeed(b!.id, 'second');
    shell.succeed(a!.id, 'first');
    await expect(first).resolves.toBe('first');
    await expect(second).resolves.toBe('second');
  });

  it('ignores answers for unknown or already answered requests', async () => {
    const { shell, client } = connected();
    const answer = client.invoke('flush_preview_results');
    await settle();
    shell.succeed(99, 'stray');
    shell.succeed(1, 3);
    shell.fail(1, 'late duplicate');
    await expect(answer).resolves.toBe(3);
  });

  it('rejects an unreadable answer instead of hanging', async () => {
    const { shell, client } = connected();
    const answer = client.invoke('list_folders');
    await settle();
    shell.object.answered.fire(1, true, '{not json');
    await expect(answer).rejects.toThrow(/Unreadable answer/);
  });

  it.each([
    ['a success value', true, '[{"id":"a1"},{"id":"a2"}]', 'resolves', [{ id: 'a1' }, { id: 'a2' }]],
    ['an error value', false, '"Query error: disk I/O error"', 'rejects', 'Query error: disk I/O error'],
  ] as const)('reads a large answer from the URL the shell names (%s)', async (_, ok, text, settles, value) => {
    const shell = fakeShell();
    const loadText = vi.fn((url: string) =>
      url === 'ipc://localhost/t1' ? Promise.resolve(text) : Promise.reject(new Error('not found')),
    );
    const client = createBridgeClient(() => Promise.resolve(shell.object), { loadText, firstRequestId: 1 });
    const answer = client.invoke('get_assets_window', WINDOW);
    await settle();
    shell.store(1, ok, 'ipc://localhost/t1');
    await expect(answer)[settles].toEqual(value);
    expect(loadText).toHaveBeenCalledTimes(1);
  });

  it('rejects when a large answer cannot be read', async () => {
    const shell = fakeShell();
    const client = createBridgeClient(() => Promise.resolve(shell.object), {
      loadText: () => Promise.reject(new Error('status 404')),
      firstRequestId: 1,
    });
    const answer = client.invoke('get_assets_window', WINDOW);
    await settle();
    shell.store(1, true, 'ipc://localhost/gone');
    await expect(answer).rejects.toThrow(/Cannot read the answer.*status 404/);
  });

  it('refuses arguments that cannot be sent as JSON without sending anything', async () => {
    const { shell, client } = connected();
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    await expect(client.invoke('save_emergency_data', { filename: 'x', data: cyclic })).rejects.toThrow(
      /Cannot send the arguments of save_emergency_data/,
    );
    await expect(client.invoke('save_emergency_data', { filename: 'x', data: 1n })).rejects.toThrow(/Cannot send/);
    await settle();
    expect(shell.sent).toEqual([]);
  });

  it('connects once for many requests', async () => {
    const { connect, client } = connected();
    void client.invoke('list_folders');
    void client.invoke('list_folders');
    client.listen('scan://progress', () => {});
    await settle();
    expect(connect).toHaveBeenCalledTimes(1);
  });

  it('ignores answers meant for the page before a reload', async () => {
    const shell = fakeShell();
    const connect = () => Promise.resolve(shell.object);
    const before = createBridgeClient(connect);
    void before.invoke('list_folders');
    await settle();
    const after = createBridgeClient(connect);
    const answer = after.invoke('list_folders');
    await settle();
    const [old, fresh] = shell.sent;
    expect(fresh!.id).not.toBe(old!.id);
    shell.succeed(old!.id, 'meant for the page before');
    shell.succeed(fresh!.id, []);
    await expect(answer).resolves.toEqual([]);
  });

  it('rejects when there is no shell and tries again on the next request', async () => {
    const shell = fakeShell();
    const connect = vi
      .fn<() => Promise<typeof shell.object>>()
      .mockRejectedValueOnce(new Error('no bridge'))
      .mockResolvedValue(shell.object);
    const client = createBridgeClient(connect);
    await expect(client.invoke('list_folders')).rejects.toThrow('no bridge');
    const retried = client.invoke('list_folders');
    await settle();
    shell.succeed(shell.sent[0]!.id, []);
    await expect(retried).resolves.toEqual([]);
    expect(connect).toHaveBeenCalledTimes(2);
  });
});

describe('listen', () => {
  it('delivers payloads of its own event in emission order', async () => {
    const { shell, client } = connected();
    const progress: unknown[] = [];
    client.listen('scan://progress', (payload) => progress.push(payload));
    await settle();
    shell.raise('scan://progress', { processed: 10 });
    shell.raise('scan://completed', { folder_id: 'f1' });
    shell.raise('scan://progress', { processed: 20 });
    expect(progress).toEqual([{ processed: 10 }, { processed: 20 }]);
  });

  it('takes apart a delivery of several events in their order', async () => {
    const { shell, client } = connected();
    const seen: unknown[] = [];
    client.listen('preview://ready', (payload) => seen.push(payload));
    client.listen('scan://completed', (payload) => seen.push(payload));
    await settle();
    shell.object.eventsRaised.fire(
      ['preview://ready', 'scan://completed', 'preview://ready'],
      ['{"asset_id":"a"}', '{"folder_id":"f1"}', '{"asset_id":"b"}'],
    );
    expect(seen).toEqual([{ asset_id: 'a' }, { folder_id: 'f1' }, { asset_id: 'b' }]);
  });

  it('stops after unlisten, and a second unlisten changes nothing', async () => {
    const { shell, client } = connected();
    const a = vi.fn();
    const b = vi.fn();
    const stopA = client.listen('preview://ready', a);
    client.listen('preview://ready', b);
    await settle();
    stopA();
    stopA();
    shell.raise('preview://ready', { asset_id: 'x' });
    expect(a).not.toHaveBeenCalled();
    expect(b).toHaveBeenCalledWith({ asset_id: 'x' });
  });

  it('keeps two registrations of the same handler apart', async () => {
    const { shell, client } = connected();
    const handler = vi.fn();
    const stopFirst = client.listen('export://progress', handler);
    client.listen('export://progress', handler);
    await settle();
    stopFirst();
    shell.raise('export://progress', {});
    expect(handler).toHaveBeenCalledTimes(1);
  });

  it('lets a handler unlisten another during delivery', async () => {
    const { shell, client } = connected();
    const later = vi.fn();
    let stopLater = () => {};
    client.listen('pipeline://completed', () => stopLater());
    stopLater = client.listen('pipeline://completed', later);
    await settle();
    shell.raise('pipeline://completed', {});
    expect(later).not.toHaveBeenCalled();
  });

  it('still reaches the other handlers when one throws', async () => {
    const { shell, client } = connected();
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const survivor = vi.fn();
    client.listen('exif://ready', () => {
      throw new Error('boom');
    });
    client.listen('exif://ready', survivor);
    await settle();
    shell.raise('exif://ready', { asset_id: 'a' });
    expect(survivor).toHaveBeenCalledWith({ asset_id: 'a' });
    expect(errors).toHaveBeenCalled();
    errors.mockRestore();
  });
});
