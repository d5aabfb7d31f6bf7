// Making a preview small enough to upload: at most 204800 bytes, by
// lowering the JPEG quality and then, step by step, the size. The codec
// (decoding, resizing, encoding) is supplied by the caller.

/** The most bytes one uploaded preview has. */
export const PREVIEW_BYTE_LIMIT = 204_800;

/** A decoded picture. */
export interface Bitmap {
  width: number;
  height: number;
}

export interface JpegCodec<B extends Bitmap = Bitmap> {
  /** Decodes JPEG data; rejects when it cannot. */
  decode(data: Uint8Array): Promise<B>;
  /** A copy of `bitmap` scaled to `width` × `height`. */
  resize(bitmap: B, width: number, height: number): Promise<B>;
  /** The bitmap as JPEG at `quality` (0 to 1), or null when encoding failed. */
  encode(bitmap: B, quality: number): Promise<Blob | null>;
}

const MAX_ATTEMPTS = 8;
const SHRINK = 0.85;
const MIN_SIDE = 320;
const FIRST_QUALITY = 0.92;
const LOW_QUALITY = 0.35;
const LAST_RESORT_QUALITY = 0.3;
const BISECTIONS = 8;

async function encodeAt<B extends Bitmap>(codec: JpegCodec<B>, bitmap: B, quality: number): Promise<Blob> {
  const blob = await codec.encode(bitmap, quality);
  if (!blob) throw new Error('JPEG encode failed');
  return blob;
}

const smaller = (a: Blob, b: Blob) => (b.size < a.size ? b : a);

/** `bitmap` as JPEG: at quality 0.92 when that fits, else the highest quality that fits, else the smaller of two low ones. */
async function encodeWithin<B extends Bitmap>(codec: JpegCodec<B>, bitmap: B, limit: number): Promise<Blob> {
  const first = await encodeAt(codec, bitmap, FIRST_QUALITY);
  if (first.size <= limit) return first;
  let low = LOW_QUALITY;
  let high = FIRST_QUALITY;
  let fitting: Blob | null = null;
  let last = first;
  for (let step = 0; step < BISECTIONS; step += 1) {
    const middle = (low + high) / 2;
    last = await encodeAt(codec, bitmap, middle);
    if (last.size <= limit) {
      fitting = last;
      low = middle;
    } else {
      high = middle;
    }
  }
  if (fitting) return fitting;
  return smaller(await encodeAt(codec, bitmap, LAST_RESORT_QUALITY), last);
}

/**
 * The JPEG to upload for `data`: unchanged when it is not empty and within
 * `limit`; else re-encoded, shrinking the sides by 0.85 per attempt (at most
 * 8 attempts, none with a side below 320) until it fits. When nothing fits,
 * the smallest attempt. Rejects when the data cannot be decoded or encoded.
 */
export async function compressPreview<B extends Bitmap>(
  data: Uint8Array,
  codec: JpegCodec<B>,
  limit: number = PREVIEW_BYTE_LIMIT,
): Promise<Blob> {
  const original = new Blob([data as BlobPart], { type: 'image/jpeg' });
  if (data.byteLength > 0 && data.byteLength <= limit) return original;

  const decoded = await codec.decode(data);
  let width = decoded.width;
  let height = decoded.height;
  let best: Blob | null = null;
  for (let attempt = 0; attempt < MAX_ATTEMPTS; attempt += 1) {
    const bitmap = attempt === 0 ? decoded : await codec.resize(decoded, Math.max(1, width), Math.max(1, height));
    const encoded = await encodeWithin(codec, bitmap, limit);
    best = best ? smaller(best, encoded) : encoded;
    if (encoded.size <= limit) return encoded;
    width = Math.round(width * SHRINK);
    height = Math.round(height * SHRINK);
    if (width < MIN_SIDE || height < MIN_SIDE) break;
  }
  return best ?? original;
}
