import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Invoke } from '../../../bridge';
import { createCullingStore, type CullingStore } from '../../../stores/culling';
import { photo } from '../../../testing/records';
import { fileProblemOf, recheckAssetFile } from './fileChecks';

let store: CullingStore;

beforeEach(() => {
  store = createCullingStore();
  const a = photo('a', { fileState: 'present' });
  store.getState().setAssetMap([a, photo('b')]);
  store.getState().setCurrentAsset(a);
});

const state = (id: string) => {
  const asset = store.getState().assetMap.get(id);
  return [asset?.fileState, asset?.fileError ?? null];
};

describe('a photo found gone by the page', () => {
  it.each([
    ['Cannot read file: No such file or directory', 'gone'],
    ['Cannot read JPEG: Permission denied', 'unreadable'],
    ['No embedded JPEG found', null],
  ])('the preview failure "%s" says the file is %s', (error, problem) => {
    expect(fileProblemOf(error)).toBe(problem);
  });

  it('is marked missing at once when known gone, then shows what the core found', async () => {
    let answer!: (found: unknown) => void;
    const invoke = vi.fn(() => new Promise((resolve) => (answer = resolve))) as unknown as Invoke;
    const checked = recheckAssetFile('a', { store, invoke }, true);
    expect(state('a')).toEqual(['missing', null]);
    expect(store.getState().currentAsset).toMatchObject({ id: 'a', fileState: 'missing' });
    // A second report while the core looks asks nothing more.
    void recheckAssetFile('a', { store, invoke }, true);
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(invoke).toHaveBeenCalledWith('check_asset_file', { assetId: 'a' });
    answer({ fileState: 'unreadable', fileError: 'Not a regular file' });
    await checked;
    expect(state('a')).toEqual(['unreadable', 'Not a regular file']);
    expect(store.getState().currentAsset).toMatchObject({ fileState: 'unreadable', fileError: 'Not a regular file' });
  });

  it('keeps its mark when the core cannot look, and a photo not loaded is left alone', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const failing = vi.fn(async () => Promise.reject('DB lock error: poisoned')) as unknown as Invoke;
    await recheckAssetFile('b', { store, invoke: failing }, true);
    expect(state('b')).toEqual(['missing', null]);
    expect(errors).toHaveBeenCalled();
    const before = store.getState().assetMap;
    const found = vi.fn(async () => ({ fileState: 'missing', fileError: null })) as unknown as Invoke;
    await recheckAssetFile('ghost', { store, invoke: found });
    expect(store.getState().assetMap).toBe(before);
  });
});
