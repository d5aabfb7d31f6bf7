import { describe, expect, it } from 'vitest';
import { compressPreview, PREVIEW_BYTE_LIMIT, type Bitmap, type JpegCodec } from './compressPreview';

/**
 * A codec whose JPEG of a w × h bitmap at quality q has `bytesPerPixel(q)`
 * bytes per pixel; it records every resize and encoding.
 */
function fakeCodec(source: Bitmap, bytesPerPixel: (quality: number) => number) {
  const resized: [number, number][] = [];
  const encoded: { width: number; height: number; quality: number; size: number; blob: Blob }[] = [];
  const codec: JpegCodec = {
    decode: async (data) => {
      if (data.byteLength === 0) throw new Error('not a JPEG');
      return source;
    },
    resize: async (_bitmap, width, height) => {
      resized.push([width, height]);
      return { width, height };
    },
    encode: async (bitmap, quality) => {
      const size = Math.round(bitmap.width * bitmap.height * bytesPerPixel(quality));
      // Only the size of an encoding is read; no bytes are made.
      const blob = { size } as Blob;
      encoded.push({ width: bitmap.width, height: bitmap.height, quality, size, blob });
      return blob;
    },
  };
  return { codec, resized, encoded };
}

const bytes = (n: number) => new Uint8Array(n);

describe('compressing a preview', () => {
  it('sends a preview within the limit unchanged', async () => {
    const { codec, encoded } = fakeCodec({ width: 6000, height: 4000 }, () => 1);
    const result = await compressPreview(bytes(150_000), codec);
    expect(result.size).toBe(150_000);
    expect(encoded).toEqual([]);
  });

  it('lowers the quality of a large preview before it shrinks it', async () => {
    // 1000 × 1000 fits from quality 0.5 down.
    const { codec, resized, encoded } = fakeCodec({ width: 1000, height: 1000 }, (q) => (q <= 0.5 ? 0.2 : 0.5));
    const result = await compressPreview(bytes(3_000_000), codec);
    expect(result.size).toBeLessThanOrEqual(PREVIEW_BYTE_LIMIT);
    expect(resized).toEqual([]);
    expect(encoded[0]!.quality).toBe(0.92);
    expect(Math.max(...encoded.filter((e) => e.size <= PREVIEW_BYTE_LIMIT).map((e) => e.quality))).toBeCloseTo(0.5, 2);
  });

  // What halving [0.35, 0.92] eight times gives when each quality is
  // encoded in whole percent, as the shell's codec does.
  async function bisected(bytesPerPixel: (quality: number) => number, pixels: number): Promise<number> {
    const size = (q: number) => Math.round(pixels * bytesPerPixel(Math.round(q * 100) / 100));
    if (size(0.92) <= PREVIEW_BYTE_LIMIT) return 0.92;
    let low = 0.35;
    let high = 0.92;
    let fitting: number | null = null;
    let last = 0.92;
    for (let step = 0; step < 8; step += 1) {
      last = (low + high) / 2;
      if (size(last) <= PREVIEW_BYTE_LIMIT) [fitting, low] = [last, last];
      else high = last;
    }
    if (fitting !== null) return Math.round(fitting * 100) / 100;
    return size(0.3) < size(last) ? 0.3 : Math.round(last * 100) / 100;
  }

  // Size curves of 1000 × 1000 pictures, in bytes per pixel by quality, and
  // the most encodings each may take (halving took nine per size, where
  // the size curves of real photos are smooth).
  const scale = (q: number) => (q < 0.5 ? 50 / q : 200 - 200 * q) / 16;
  it.each([
    ['a typical photo', (q: number) => 0.05 * Math.pow(scale(q), -0.66), 3],
    ['a detailed photo', (q: number) => 0.4 * Math.pow(scale(q), -1.1), 5],
    ['a flat curve', (q: number) => 0.15 + 0.1 * q, 9],
    ['a step at 0.61', (q: number) => (q <= 0.61 ? 0.19 : 0.6), 9],
    ['fitting only at the lowest level', (q: number) => (q <= 0.35 ? 0.2 : 0.21), 10],
    ['fitting at 0.91', (q: number) => (q <= 0.91 ? 0.2 : 0.21), 9],
    ['fitting nowhere at this size', (q: number) => 0.3 + q, 9],
  ])('finds the quality halving would find: %s', async (_name, bytesPerPixel, most) => {
    const { codec, encoded } = fakeCodec({ width: 1000, height: 1000 }, bytesPerPixel);
    const result = await compressPreview(bytes(3_000_000), codec);
    const chosen = encoded.find((e) => e.blob === result)!;
    expect(chosen.quality).toBeCloseTo(await bisected(bytesPerPixel, chosen.width * chosen.height), 5);
    expect(encoded.filter((e) => e.width === 1000).length).toBeLessThanOrEqual(most);
  });

  it('shrinks a 6000 × 4000 preview by 0.85 a step until it fits', async () => {
    const { codec, resized } = fakeCodec({ width: 6000, height: 4000 }, (q) => q * 0.1);
    const result = await compressPreview(bytes(3_000_000), codec);
    expect(result.size).toBeLessThanOrEqual(PREVIEW_BYTE_LIMIT);
    expect(resized.slice(0, 3)).toEqual([
      [5100, 3400],
      [4335, 2890],
      [3685, 2457],
    ]);
  });

  it('stops before a side falls below 320 and sends the smallest attempt when nothing fits', async () => {
    const { codec, resized, encoded } = fakeCodec({ width: 800, height: 500 }, () => 10);
    const result = await compressPreview(bytes(3_000_000), codec);
    // 800×500 → 680×425 → 578×361; the next (491×307) is too small.
    expect(resized).toEqual([
      [680, 425],
      [578, 361],
    ]);
    expect(result.size).toBe(Math.min(...encoded.map((e) => e.size)));
  });

  it('makes at most eight attempts', async () => {
    const { codec, resized } = fakeCodec({ width: 20_000, height: 20_000 }, () => 10);
    await compressPreview(bytes(3_000_000), codec);
    expect(resized).toHaveLength(7);
  });

  it('fails when encoding fails, and re-encodes empty data rather than sending it', async () => {
    const { codec } = fakeCodec({ width: 100, height: 100 }, () => 1);
    await expect(compressPreview(bytes(300_000), { ...codec, encode: async () => null })).rejects.toThrow('JPEG encode failed');
    await expect(compressPreview(bytes(0), codec)).rejects.toThrow('not a JPEG');
  });
});
