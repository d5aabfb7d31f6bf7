import { describe, expect, it, vi } from 'vitest';
import { jpegSize, shellCodec, shellQuality } from './codecs';
import { compressPreview } from './compressPreview';

/** A JPEG header: SOI, an APP1 segment of `appBytes`, then the frame header of `marker` with the size. */
function jpegHeader(width: number, height: number, marker = 0xc0, appBytes = 10): Uint8Array {
  const app = [0xff, 0xe1, (appBytes + 2) >> 8, (appBytes + 2) & 255, ...new Array<number>(appBytes).fill(0)];
  const frame = [0xff, marker, 0, 17, 8, height >> 8, height & 255, width >> 8, width & 255, 3, ...new Array<number>(9).fill(0)];
  return new Uint8Array([0xff, 0xd8, ...app, ...frame, 0xff, 0xd9]);
}

describe('jpegSize', () => {
  it.each<[string, Uint8Array, { width: number; height: number } | null]>([
    ['a baseline frame', jpegHeader(6000, 4000), { width: 6000, height: 4000 }],
    ['a progressive frame', jpegHeader(4000, 6000, 0xc2), { width: 4000, height: 6000 }],
    ['a frame after a long segment', jpegHeader(640, 480, 0xc0, 3000), { width: 640, height: 480 }],
    ['no frame header (Huffman tables only)', jpegHeader(640, 480, 0xc4), null],
    ['not a JPEG', new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0, 0, 0, 0, 0, 0, 0, 0]), null],
    ['cut short', jpegHeader(640, 480).slice(0, 12), null],
  ])('reads %s', (_case, data, size) => {
    expect(jpegSize(data)).toEqual(size);
  });
});

describe('the shell codec', () => {
  it.each([
    [0.92, 92],
    [0.3, 30],
    [0.001, 1],
    [1.2, 100],
  ])('asks for quality %s as %s', (quality, asked) => {
    expect(shellQuality(quality)).toBe(asked);
  });

  it('asks the shell for the photo at each attempt\'s longest edge and quality until one fits', async () => {
    const asked: string[] = [];
    // The shell answers 300 KB down to 2000 px, then 150 KB.
    const read = vi.fn(async (url: string) => {
      asked.push(url);
      const max = Number(new URL(url).searchParams.get('max'));
      return new Uint8Array(max > 2000 ? 300_000 : 150_000);
    });
    const data = new Uint8Array(1_000_000);
    data.set(jpegHeader(6000, 4000));
    const result = await compressPreview(data, shellCodec('a/1', read));
    expect(result.size).toBe(150_000);
    expect(asked[0]).toBe('asset://localhost/proof/a%2F1?max=6000&quality=92');
    expect(asked.at(-1)).toMatch(/^asset:\/\/localhost\/proof\/a%2F1\?max=\d+&quality=92$/);
    expect(Number(new URL(asked.at(-1)!).searchParams.get('max'))).toBeLessThanOrEqual(2000);
  });

  it('refuses data that is not a JPEG', async () => {
    await expect(compressPreview(new Uint8Array(300_000), shellCodec('a1', vi.fn()))).rejects.toThrow('Not a JPEG');
  });
});
