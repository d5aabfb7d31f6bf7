// Analysis arriving marks the reads that hang on sharpness out of date
// without reading them; every other read stays as it is.
import { QueryClient } from '@tanstack/react-query';
import { describe, expect, it } from 'vitest';
import { assetsListKey, countsKey, FOLDERS_KEY } from '../../queries/culling';
import { NO_REFINEMENT } from '../../stores/culling';
import { fakeBackend } from '../../testing/fakeBackend';
import { folder } from '../../testing/records';
import { watchSharpnessReads } from './sharpnessReads';

describe('reads that hang on sharpness', () => {
  it('are marked out of date at analysis://ready and read again only when next shown', async () => {
    const backend = fakeBackend();
    const client = new QueryClient();
    client.setQueryData(FOLDERS_KEY, [folder('sharp', { sortOrder: 'sharpness' }), folder('named')]);
    const blurry = { ...NO_REFINEMENT, blurry: true };
    const cases: [string, readonly unknown[], boolean][] = [
      ['a list of a folder sorted by sharpness', assetsListKey('sharp', 'keep'), true],
      ['a blurry list of a folder sorted by name', assetsListKey('named', 'all', blurry), true],
      ['the blurry counts', countsKey('named', blurry), true],
      ['a list sorted by name', assetsListKey('named', 'all'), false],
      ['the counts of a folder sorted by sharpness', countsKey('sharp'), false],
      ['the folder list', FOLDERS_KEY, false],
    ];
    for (const [, key] of cases) if (key !== FOLDERS_KEY) client.setQueryData(key, []);
    let reads = 0;
    client.getQueryCache().subscribe((event) => event.type === 'updated' && event.action.type === 'fetch' && reads++);
    const stop = watchSharpnessReads(client, backend.listen);
    backend.emit('analysis://ready', { asset_ids: ['a'] });
    await Promise.resolve();
    for (const [name, key, stale] of cases) expect(client.getQueryState(key)?.isInvalidated, name).toBe(stale);
    expect(reads).toBe(0);
    stop();
  });
});
