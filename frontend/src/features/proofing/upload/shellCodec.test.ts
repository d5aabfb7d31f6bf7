import { describe, expect, it, vi } from 'vitest';
import { PREVIEW_BYTE_LIMIT } from './compressPreview';
import { compressCataloguedPreview, jpegSize, proofUrl } from './shellCodec';

/** JPEG data with a baseline or progressive frame header of `width` × `height`, padded to `size` bytes. */
function jpeg(width: number, height: number, size = 64, frame = 0xc0): Uint8Array {
  const bytes = new Uint8Array(Math.max(size, 32));
  bytes.set([0xff, 0xd8, 0xff, 0xe0, 0x00, 0x04, 0x00, 0x00]);
  bytes.set([0xff, frame, 0x00, 0x11, 0x08, height >> 8, height & 0xff, width >> 8, width & 0xff], 8);
  return bytes;
}

function query(url: string) {
  const params = new URL(url.replace('asset://', 'http://')).searchParams;
  return { max: Number(params.get('max')), quality: Number(params.get('quality')) };
}

describe('jpegSize', () => {
  it.each([
    ['a baseline frame', jpeg(6000, 4000), { width: 6000, height: 4000 }],
    ['a progressive frame', jpeg(320, 480, 64, 0xc2), { width: 320, height: 480 }],
    ['a PNG', new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0, 0, 0, 0, 0, 0, 0, 0]), null],
    ['a JPEG cut before its frame', jpeg(600, 400).subarray(0, 10), null],
    ['nothing', new Uint8Array(), null],
  ])('reads %s', (_, data, size) => {
    expect(jpegSize(data)).toEqual(size);
  });
});

describe('compressing through the shell', () => {
  it('starts a small preview at its own size', async () => {
    const load = vi.fn(async () => new Blob([new Uint8Array(1000)], { type: 'image/jpeg' }));
    await compressCataloguedPreview('a1', jpeg(1200, 800, 300_000), load);
    expect(load).toHaveBeenCalledWith(proofUrl('a1', 1200, 92));
  });

  it('sends data within the limit unchanged without asking the shell', async () => {
    const load = vi.fn();
    const data = jpeg(800, 600, 150_000);
    const blob = await compressCataloguedPreview('a1', data, load);
    expect(blob.size).toBe(150_000);
    expect(load).not.toHaveBeenCalled();
  });

  it('asks for smaller proofs of the photo until one fits, by its id', async () => {
    // A shell whose proofs take a byte per 2 pixels at full quality.
    const load = vi.fn(async (url: string) => {
      const { max, quality } = query(url);
      const bytes = Math.round(((max * max * 2) / 3 / 2) * (quality / 100));
      return new Blob([new Uint8Array(bytes)], { type: 'image/jpeg' });
    });
    const blob = await compressCataloguedPreview('photo/1', jpeg(6000, 4000, 3_000_000), load);
    expect(blob.size).toBeLessThanOrEqual(PREVIEW_BYTE_LIMIT);
    const urls = load.mock.calls.map(([url]) => url);
    expect(urls.every((url) => url.startsWith('asset://localhost/proof/photo%2F1?'))).toBe(true);
    // From screen size down by 0.85 per attempt.
    const sizes = [...new Set(urls.map((url) => query(url).max))];
    expect(sizes.slice(0, 3)).toEqual([2048, 1741, 1480]);
    for (const url of urls) expect(query(url).quality).toBeGreaterThanOrEqual(1);
    expect(urls[0]).toBe(proofUrl('photo/1', 2048, 92));
  });

  it.each([
    ['data that is not a JPEG', new Uint8Array(300_000).fill(7), 'The preview is not a JPEG'],
    ['a photo the shell refuses', jpeg(6000, 4000, 300_000), 'No photo in the library has the id a1'],
  ])('rejects %s with the reason', async (_, data, reason) => {
    const load = vi.fn(async () => new Blob(['No photo in the library has the id a1'], { type: 'text/plain' }));
    await expect(compressCataloguedPreview('a1', data, load)).rejects.toThrow(reason);
  });
});
