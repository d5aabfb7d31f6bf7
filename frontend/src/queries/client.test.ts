import { afterEach, describe, expect, it, vi } from 'vitest';
import { createQueryClient } from './client';

afterEach(() => vi.useRealTimers());

describe('the read cache', () => {
  it('tries a failing read twice, then gives the error', async () => {
    vi.useFakeTimers();
    const read = vi.fn().mockRejectedValue('Query error: database is locked');
    const result = createQueryClient().fetchQuery({ queryKey: ['folders', 'list'], queryFn: read });
    result.catch(() => {});
    await vi.runAllTimersAsync();
    await expect(result).rejects.toBe('Query error: database is locked');
    expect(read).toHaveBeenCalledTimes(2);
  });

  it('sends a failing change twice', async () => {
    vi.useFakeTimers();
    const change = vi.fn().mockRejectedValueOnce('busy').mockResolvedValueOnce(3);
    const client = createQueryClient();
    const mutation = client.getMutationCache().build(client, { mutationFn: change });
    const outcome = mutation.execute(undefined);
    await vi.runAllTimersAsync();
    await expect(outcome).resolves.toBe(3);
    expect(change).toHaveBeenCalledTimes(2);
  });

  it('serves a fresh result from the cache without reading again', async () => {
    const client = createQueryClient();
    const read = vi.fn().mockResolvedValue(['f1']);
    await client.fetchQuery({ queryKey: ['folders', 'list'], queryFn: read });
    await client.fetchQuery({ queryKey: ['folders', 'list'], queryFn: read });
    expect(read).toHaveBeenCalledTimes(1);
  });
});
