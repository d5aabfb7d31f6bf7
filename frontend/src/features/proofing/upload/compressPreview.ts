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
// Qualities in whole percent: the first try, the range searched below it,
// and the last resort when nothing in that range fits.
const FIRST_LEVEL = 92;
const LOW_LEVEL = 35;
const LAST_RESORT_LEVEL = 30;
// How the size of a JPEG falls as the quantisation scale grows, for typical
// photos: d ln(bytes) / d ln(scale). Only the first guess uses it.
const SIZE_SLOPE = -0.66;

async function encodeAt<B extends Bitmap>(codec: JpegCodec<B>, bitmap: B, level: number): Promise<Blob> {
  const blob = await codec.encode(bitmap, level / 100);
  if (!blob) throw new Error('JPEG encode failed');
  return blob;
}

const smaller = (a: Blob, b: Blob) => (b.size < a.size ? b : a);

/** The quantisation scale (percent) the JPEG encoder uses at a quality level. */
const quantScale = (level: number) => (level < 50 ? 5000 / level : 200 - 2 * level);
const levelOfScale = (scale: number) => (scale > 100 ? 5000 / scale : (200 - scale) / 2);

interface Encoded {
  level: number;
  blob: Blob;
}

/**
 * The level at which the size is expected to meet `limit`: the line through
 * the two nearest encodings (log size against log quantisation scale), or
 * through the one too large with the typical slope.
 */
function predictedLevel(fit: Encoded | null, over: Encoded, limit: number): number {
  const x2 = Math.log(quantScale(over.level));
  const y2 = Math.log(over.blob.size);
  let slope = SIZE_SLOPE;
  if (fit) {
    const x1 = Math.log(quantScale(fit.level));
    const y1 = Math.log(fit.blob.size);
    if (x1 !== x2 && y1 !== y2) slope = (y1 - y2) / (x1 - x2);
  }
  return levelOfScale(Math.exp(x2 + (Math.log(limit) - y2) / slope));
}

/**
 * `bitmap` as JPEG: at quality 0.92 when that fits, else at the highest
 * whole-percent quality from 0.35 up that fits, else the smaller of the
 * encodings at 0.3 and 0.35. The quality is searched from predictions of the
 * size, so it takes three or four encodings where halving the range took nine,
 * and it finds what halving finds when the size grows with the quality.
 */
async function encodeWithin<B extends Bitmap>(codec: JpegCodec<B>, bitmap: B, limit: number): Promise<Blob> {
  const first = await encodeAt(codec, bitmap, FIRST_LEVEL);
  if (first.size <= limit) return first;
  let fit: Encoded | null = null;
  let over: Encoded = { level: FIRST_LEVEL, blob: first };
  let previousSpan = Infinity;
  let predicted = false;
  for (;;) {
    const lowest = fit ? fit.level + 1 : LOW_LEVEL;
    if (lowest >= over.level) break;
    // A prediction that did not halve the levels left is followed by a
    // halving, so a size curve the model misjudges costs about what halving does.
    const remaining = over.level - lowest;
    const predict: boolean = !(predicted && remaining * 2 > previousSpan);
    previousSpan = remaining;
    predicted = predict;
    const guess = predict ? Math.floor(predictedLevel(fit, over, limit)) : Math.floor((lowest + over.level - 1) / 2);
    const level = Math.min(over.level - 1, Math.max(lowest, Number.isFinite(guess) ? guess : lowest));
    const blob = await encodeAt(codec, bitmap, level);
    if (blob.size <= limit) fit = { level, blob };
    else over = { level, blob };
  }
  if (fit) return fit.blob;
  return smaller(await encodeAt(codec, bitmap, LAST_RESORT_LEVEL), over.blob);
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
