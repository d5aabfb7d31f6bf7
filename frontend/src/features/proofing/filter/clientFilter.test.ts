import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createClientSelectionStore, type ClientSelection, type ClientSelectionStore } from '../../../stores/clientSelection';
import { createCullingStore, type CullingStore } from '../../../stores/culling';
import { startClientFilter } from './clientFilter';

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

beforeEach(() => {
  localStorage.clear();
  culling = createCullingStore();
  selections = createClientSelectionStore();
  selections.getState().setSelection('f1', picks('a', 'b', 'c'));
  selections.getState().setSelection('f2', picks('x'));
  stop = startClientFilter({ culling, selections, now: () => new Date('2026-12-16T08:00:00Z') });
  state().setActiveFolderId('f1');
});

afterEach(() => stop());

describe('the CLIENT filter', () => {
  it('lists the folder\'s picks as remote stand-ins and shows the first', () => {
    state().setActiveFilter('client-selected');
    expect(state().assetIds).toEqual(['client:a', 'client:b', 'client:c']);
    expect(state().currentAsset).toMatchObject({ id: 'client:a', remotePreviewUrl: 'http://127.0.0.1:4000/m/a.jpg', ratingTag: 'keep' });
  });

  it('follows a new sync and keeps the position inside the new list', () => {
    state().setActiveFilter('client-selected');
    state().goToIndex(2);
    selections.getState().setSelection('f1', picks('a', 'b'));
    expect(state().assetIds).toEqual(['client:a', 'client:b']);
    expect(state().currentAssetIndex).toBe(1);
    expect(state().currentAsset?.id).toBe('client:b');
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
