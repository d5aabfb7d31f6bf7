import { QueryClient } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Invoke } from '../../../bridge';
import type { PhotoAsset } from '../../../records/library';
import type { SelectionMatchRow } from '../../../records/workflows';
import { createClientSelectionStore, type ClientSelection, type ClientSelectionStore } from '../../../stores/clientSelection';
import { createCullingStore, type CullingStore } from '../../../stores/culling';
import { photo } from '../../../testing/records';
import { startCullingCoordinator } from '../../culling/logic/coordinator';
import { clientPicksSourceOf, startClientFilterFallback } from './clientFilter';

const picks = (...ids: string[]): ClientSelection => ({
  projectId: 'p1',
  projectName: 'Wedding',
  status: 'open',
  selectionLimit: 5,
  submitted: true,
  photos: ids.map((id) => ({ id, fileName: `${id}.NEF`, previewUrl: `http://127.0.0.1:4000/m/${id}.jpg` })),
  syncedAt: '2026-12-15T10:00:00.000Z',
});

let culling: CullingStore;
let selections: ClientSelectionStore;
let stop: () => void;
const state = () => culling.getState();

/** The folder's own photos and what the matching answers for each requested name (absent: not found). */
let local: PhotoAsset[];
let matches: Record<string, string>;
let matching: 'answers' | 'fails';
const row = (name: string): SelectionMatchRow => {
  const path = matches[name];
  return path
    ? { requestedFileName: name, stem: name, found: true, matchedPath: path, matchedFileName: path.split('/').pop()!, mediaType: 'raw', sizeBytes: 1 }
    : { requestedFileName: name, stem: name, found: false, matchedPath: null, matchedFileName: null, mediaType: null, sizeBytes: null };
};
/** The web copies the back end can make, by picture address. */
let webCopies: Record<string, string>;
const run = vi.fn(async (command: string, args: { fileNames?: string[]; url?: string }) => {
  if (command === 'proofing_web_copy') {
    const path = webCopies[args.url!];
    if (!path) throw 'The picture from the proofing service is not a JPEG';
    return path;
  }
  if (matching === 'fails') throw 'catalogue closed';
  if (command === 'match_selection_sources') return args.fileNames!.map(row);
  if (command === 'get_assets_window') return local;
  throw `unexpected ${command}`;
}) as unknown as Invoke;
const settled = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => {
  localStorage.clear();
  local = [];
  matches = {};
  matching = 'answers';
  webCopies = {};
  culling = createCullingStore();
  selections = createClientSelectionStore();
  selections.getState().setSelection('f1', picks('a', 'b', 'c'));
  selections.getState().setSelection('f2', picks('x'));
  const sources = [clientPicksSourceOf({ selections, run, now: () => new Date('2026-12-16T08:00:00Z') })];
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const stops = [startCullingCoordinator({ store: culling, client, invoke: run, sources }), startClientFilterFallback(culling, selections)];
  stop = () => {
    stops.forEach((each) => each());
    client.clear();
  };
  state().setActiveFolderId('f1');
});

afterEach(() => stop());

describe('the CLIENT filter', () => {
  it('lists the folder\'s picks as remote stand-ins and shows the first', () => {
    state().setActiveFilter('client-selected');
    expect(state().assetIds).toEqual(['client:a', 'client:b', 'client:c']);
    expect(state().currentAsset).toMatchObject({ id: 'client:a', remotePreviewUrl: 'http://127.0.0.1:4000/m/a.jpg', ratingTag: 'keep' });
  });

  it.each<[string, Record<string, string>, 'answers' | 'fails', string[]]>([
    ['every pick matched', { 'a.NEF': '/w/a.NEF', 'b.NEF': '/w/b.CR3', 'c.NEF': '/w/c.NEF' }, 'answers', ['a', 'b', 'c']],
    ['one pick matching nothing', { 'a.NEF': '/w/a.NEF', 'c.NEF': '/w/c.NEF' }, 'answers', ['a', 'client:b', 'c']],
    ['a match in another folder', { 'a.NEF': '/elsewhere/a.NEF' }, 'answers', ['client:a', 'client:b', 'client:c']],
    ['two picks of one photo', { 'a.NEF': '/w/a.NEF', 'b.NEF': '/w/a.NEF', 'c.NEF': '/w/c.NEF' }, 'answers', ['a', 'c']],
    ['the matching failing', { 'a.NEF': '/w/a.NEF' }, 'fails', ['client:a', 'client:b', 'client:c']],
  ])('shows the folder\'s own photos for the picks with %s', async (_case, matched, outcome, shown) => {
    local = [
      photo('a', { absolutePath: '/w/a.NEF', ratingTag: 'maybe', mediaType: 'raw' }),
      photo('b', { absolutePath: '/w/b.CR3', ratingTag: 'none', mediaType: 'raw' }),
      photo('c', { absolutePath: '/w/c.NEF', ratingTag: 'reject', mediaType: 'raw' }),
    ];
    matches = matched;
    matching = outcome;
    state().setActiveFilter('client-selected');
    await settled();
    expect(state().assetIds).toEqual(shown);
    expect(state().currentAsset?.id).toBe(shown[0]);
    // Own photos keep their own ratings; web copies stand in as keeps.
    const own = state().assetMap.get('a');
    if (shown[0] === 'a') expect(own).toMatchObject({ ratingTag: 'maybe', absolutePath: '/w/a.NEF' });
    expect(run).toHaveBeenCalledWith('match_selection_sources', { folderId: 'f1', fileNames: ['a.NEF', 'b.NEF', 'c.NEF'] });
  });

  it('keeps the web copies when the filter was left before the match came back', async () => {
    local = [photo('a', { absolutePath: '/w/a.NEF' })];
    matches = { 'a.NEF': '/w/a.NEF' };
    state().setActiveFilter('client-selected');
    state().setActiveFilter('all');
    await settled();
    expect(state().assetIds).not.toContain('a');
  });

  it('follows a new sync and keeps the position inside the new list', () => {
    state().setActiveFilter('client-selected');
    state().goToIndex(2);
    selections.getState().setSelection('f1', picks('a', 'b'));
    expect(state().assetIds).toEqual(['client:a', 'client:b']);
    expect(state().currentAssetIndex).toBe(1);
    expect(state().currentAsset?.id).toBe('client:b');
  });

  it("shows one person's picks and goes back to everyone's, also for a person without picks", () => {
    selections.getState().setSelection('f1', {
      ...picks('a', 'b', 'c'),
      people: [
        { name: 'Anna', photoIds: ['a'], unsureIds: ['c'] },
        { name: 'Bo', photoIds: [], unsureIds: [] },
      ],
    });
    state().setActiveFilter('client-selected');
    selections.getState().choosePerson('f1', 'Anna');
    expect(state().assetIds).toEqual(['client:a', 'client:c']);
    selections.getState().choosePerson('f1', 'Bo');
    expect(state().assetIds).toEqual([]);
    selections.getState().choosePerson('f1', undefined);
    expect(state().assetIds).toEqual(['client:a', 'client:b', 'client:c']);
  });

  it('takes the picks of the folder switched to', () => {
    state().setActiveFilter('client-selected');
    state().setActiveFolderId('f2');
    expect(state().assetIds).toEqual(['client:x']);
    expect(state().activeFilter).toBe('client-selected');
  });

  it.each<[string, () => void]>([
    ['its selection has no photos', () => selections.getState().setSelection('f1', picks())],
    ['a sync finds no project', () => selections.getState().setSelection('f1', null)],
    ['the folder switched to has no picks', () => state().setActiveFolderId('f3')],
  ])('falls back to "all" when %s', (_case, change) => {
    state().setActiveFilter('client-selected');
    change();
    expect(state().activeFilter).toBe('all');
  });

  it('is never kept for a folder that does not offer it', () => {
    state().setActiveFolderId('f3');
    state().setActiveFilter('client-selected');
    expect(state().activeFilter).toBe('all');
    expect(state().assetIds).toEqual([]);
  });
});

describe('the pictures of web copies', () => {
  it('are the local copies the back end makes; a picture it refuses stays without one', async () => {
    webCopies = { 'http://127.0.0.1:4000/m/a.jpg': '/cache/previews/web-a.jpg' };
    state().setActiveFilter('client-selected');
    await vi.waitFor(() => expect(state().assetMap.get('client:a')?.previewCachePath).toBe('/cache/previews/web-a.jpg'));
    expect(state().assetMap.get('client:b')?.previewCachePath).toBeUndefined();
    expect(state().assetIds).toEqual(['client:a', 'client:b', 'client:c']);
  });
});
