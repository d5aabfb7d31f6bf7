import { describe, expect, it } from 'vitest';
import { createCellLoader } from './cellLoader';

/** A loader whose loads end when the test says. */
function controlled(concurrency: number) {
  const started: string[] = [];
  const ends = new Map<string, (ok: boolean) => void>();
  const loader = createCellLoader({
    concurrency,
    load: (url) =>
      new Promise<void>((resolve, reject) => {
        started.push(url);
        ends.set(url, (ok) => (ok ? resolve() : reject(new Error('bad'))));
      }),
  });
  return { loader, started, end: async (url: string, ok = true) => {
    ends.get(url)!(ok);
    await Promise.resolve();
    await Promise.resolve();
  } };
}

describe('loading cell pictures', () => {
  it('loads in the order wanted, a few at a time, and a new wish drops the cells still waiting', async () => {
    const { loader, started, end } = controlled(2);
    loader.want(['v1', 'v2', 'ahead1', 'ahead2']);
    expect(started).toEqual(['v1', 'v2']);
    loader.want(['w1', 'v2', 'w2']);
    await end('v1');
    expect(started).toEqual(['v1', 'v2', 'w1']);
    expect(loader.isReady('v1')).toBe(true);
    await end('v2', false);
    expect(loader.failed('v2')).toBe(true);
    expect(started.at(-1)).toBe('w2');
    expect(started).not.toContain('ahead1');
  });

  it('does not load again a picture loaded before', async () => {
    const { loader, started, end } = controlled(4);
    loader.want(['a']);
    await end('a');
    loader.want(['a', 'b']);
    expect(started).toEqual(['a', 'b']);
  });
});
