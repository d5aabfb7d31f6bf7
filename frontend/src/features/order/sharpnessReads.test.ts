// Analysis arriving marks the reads that hang on sharpness out of date
// without reading them; every other read stays as it is.
import { QueryClient } from '@tanstack/react-query';
import { describe, expect, it } from 'vitest';
import { assetsListKey, countsKey, FOLDERS_KEY } from '../../queries/culling';
import { DEFAULT_PREFERENCES, PREFERENCES_KEY } from '../../queries/preferences';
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

  it('of the blurry filter are read again when the threshold changes, and only then', () => {
    const backend = fakeBackend();
    const client = new QueryClient();
    client.setQueryData(PREFERENCES_KEY, { ...DEFAULT_PREFERENCES, blurry_below: 35 });
    const blurry = { ...NO_REFINEMENT, blurry: true };
    const keys = [assetsListKey('f', 'all', blurry), countsKey('f', blurry), assetsListKey('f', 'all')];
    for (const key of keys) client.setQueryData(key, []);
    const stop = watchSharpnessReads(client, backend.listen);
    const invalidated = () => keys.map((key) => client.getQueryState(key)?.isInvalidated);
    client.setQueryData(PREFERENCES_KEY, { ...DEFAULT_PREFERENCES, blurry_below: 35, auto_advance_after_rating: false });
    expect(invalidated()).toEqual([false, false, false]);
    client.setQueryData(PREFERENCES_KEY, { ...DEFAULT_PREFERENCES, blurry_below: 50 });
    expect(invalidated()).toEqual([true, true, false]);
    stop();
  });
});
