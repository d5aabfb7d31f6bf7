import { describe, expect, it } from 'vitest';
import type { PhotoAsset } from '../../../records/library';
import { photo } from '../../../testing/records';
import { collectUploadablePreviews, type LoadedAssets } from './collectPreviews';

const raw = (id: string, fields: Partial<PhotoAsset> = {}) =>
  photo(id, { mediaType: 'raw', absolutePath: `/photos/${id}.NEF`, fileName: `${id}.NEF`, ...fields });

/** A catalogue answering `get_assets_window` per filter (a missing filter fails), and the calls it saw. */
function catalogue(byFilter: Partial<Record<'keep' | 'all', PhotoAsset[]>>) {
  const calls: object[] = [];
  const run = async <T,>(command: string, args: object = {}): Promise<T> => {
    calls.push({ command, ...args });
    const answer = byFilter[(args as { filter: 'keep' | 'all' }).filter];
    if (!answer) throw new Error('catalogue closed');
    return answer as T;
  };
  return { run, calls };
}

const loaded = (...assets: PhotoAsset[]): (() => LoadedAssets) => () => ({ assetMap: new Map(assets.map((a) => [a.id, a])) });
const sources = (previews: { asset: PhotoAsset; sourcePath: string }[]) => previews.map((p) => [p.asset.id, p.sourcePath]);

describe('collecting the uploadable previews of a folder', () => {
  it('takes the keeps with their preview, else thumbnail, else the JPEG itself', async () => {
    const { run, calls } = catalogue({
      keep: [
        raw('a', { previewCachePath: '/cache/a.p.jpg', thumbnailCachePath: '/cache/a.t.jpg' }),
        raw('b', { thumbnailCachePath: '/cache/b.t.jpg' }),
        photo('c'),
        raw('d'),
      ],
    });
    expect(sources(await collectUploadablePreviews('f1', run, loaded()))).toEqual([
      ['a', '/cache/a.p.jpg'],
      ['b', '/cache/b.t.jpg'],
      ['c', '/photos/c.jpg'],
    ]);
    expect(calls).toEqual([{ command: 'get_assets_window', folderId: 'f1', filter: 'keep', offset: 0, limit: 10000 }]);
  });

  it('fills in preview files the culling store knows but the catalogue answer lacks', async () => {
    const { run } = catalogue({ keep: [raw('a')] });
    const previews = await collectUploadablePreviews('f1', run, loaded(raw('a', { previewCachePath: '/cache/a.p.jpg' })));
    expect(sources(previews)).toEqual([['a', '/cache/a.p.jpg']]);
  });

  it('falls back to all photos with a source when no keep has one', async () => {
    const { run, calls } = catalogue({
      keep: [raw('k1'), raw('k2'), raw('k3')],
      all: [raw('k1'), raw('x', { thumbnailCachePath: '/cache/x.t.jpg' }), photo('y')],
    });
    expect(sources(await collectUploadablePreviews('f1', run, loaded()))).toEqual([
      ['x', '/cache/x.t.jpg'],
      ['y', '/photos/y.jpg'],
    ]);
    expect(calls.map((call) => (call as { filter: string }).filter)).toEqual(['keep', 'all']);
  });

  it('gives nothing when no photo has a source', async () => {
    const { run } = catalogue({ keep: [raw('k1')], all: [raw('k1'), raw('r2')] });
    expect(await collectUploadablePreviews('f1', run, loaded())).toEqual([]);
  });

  it('takes the loaded keeps of the folder when the catalogue fails', async () => {
    const { run } = catalogue({});
    const store = loaded(
      photo('keep1', { ratingTag: 'keep' }),
      photo('maybe1', { ratingTag: 'maybe' }),
      photo('other', { ratingTag: 'keep', folderId: 'f2' }),
    );
    expect(sources(await collectUploadablePreviews('f1', run, store))).toEqual([['keep1', '/photos/keep1.jpg']]);
  });

  it('takes any loaded photo of the folder with a source when the catalogue fails and no keep has one', async () => {
    const { run } = catalogue({});
    const store = loaded(raw('keep1', { ratingTag: 'keep' }), photo('maybe1', { ratingTag: 'maybe' }), raw('r', { ratingTag: 'none' }));
    expect(sources(await collectUploadablePreviews('f1', run, store))).toEqual([['maybe1', '/photos/maybe1.jpg']]);
  });
});
