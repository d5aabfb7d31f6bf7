import { QueryClient } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cullingStart } from '../stores/culling';
import { fakeBackend, type FakeBackend } from '../testing/fakeBackend';
import { photo } from '../testing/records';
import { folderSource, groupSource, sourceFor, type ListSource, type ListTraits } from './listSources';

let backend: FakeBackend;
let client: QueryClient;

beforeEach(() => {
  vi.useFakeTimers();
  backend = fakeBackend();
  backend.on('get_assets_window', ({ filter }) => (filter === 'keep' ? ['a', 'c'] : ['a', 'b', 'c', 'd']).map((id) => photo(id)));
  client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
});
afterEach(() => {
  client.clear();
  vi.useRealTimers();
});

/** Starts `source`; returns the ids of every list it delivered, with their traits. */
function record(source: ListSource) {
  const lists: [string[], ListTraits][] = [];
  const stop = source.start((assets, traits) => lists.push([assets.map((asset) => asset.id), traits]));
  return { lists, stop };
}

describe('list sources', () => {
  it('the folder query delivers its list, and a cached one at once when started again', async () => {
    const first = record(folderSource(client, backend.invoke, 'f1', 'keep'));
    await vi.advanceTimersByTimeAsync(0);
    expect(first.lists).toEqual([[['a', 'c'], { partial: false }]]);
    first.stop();
    const again = record(folderSource(client, backend.invoke, 'f1', 'keep'));
    expect(again.lists).toEqual([[['a', 'c'], { partial: false }]]);
    again.stop();
  });

  it('a group delivers the photos of its base list that it holds, in the list order, and follows the base', async () => {
    let deliverBase: (ids: string[]) => void = () => {};
    const base: ListSource = {
      key: 'base',
      start: (deliver) => {
        deliverBase = (ids) => deliver(ids.map((id) => photo(id)), {});
        return () => {};
      },
    };
    const group = record(groupSource('burst-1', ['d', 'b', 'x'], base));
    deliverBase(['a', 'b', 'c', 'd']);
    deliverBase(['a', 'd']);
    expect(group.lists.map(([ids]) => ids)).toEqual([['b', 'd'], ['d']]);
  });

  it('the first source that serves the state wins, else the folder query', () => {
    const picks: ListSource = { key: 'client:f1', start: () => () => {} };
    const folder: ListSource = { key: 'folder', start: () => () => {} };
    const sources = [(state: ReturnType<typeof cullingStart>) => (state.activeFilter === 'client-selected' ? picks : null)];
    expect(sourceFor({ ...cullingStart(), activeFilter: 'client-selected' }, sources, () => folder)).toBe(picks);
    expect(sourceFor({ ...cullingStart(), activeFilter: 'keep' }, sources, () => folder)).toBe(folder);
  });
});
