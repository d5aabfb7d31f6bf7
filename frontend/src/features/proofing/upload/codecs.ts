// The JPEG codecs preview compression runs over. The shell's codec answers
// `asset://localhost/proof/<asset id>?max=<longest edge>&quality=<1..100>`
// with the photo's preview re-encoded (decoded at a reduced scale, which is
// far cheaper than the page's canvas); the canvas codec is the page's own,
// used when the shell cannot answer.
import { compressPreview, type Bitmap, type JpegCodec } from './compressPreview';
import { readShellBytes } from './shellFiles';

/** Width and height from a JPEG's frame header; null when the data has none. */
export function jpegSize(data: Uint8Array): Bitmap | null {
  if (data[0] !== 0xff || data[1] !== 0xd8) return null;
  let at = 2;
  while (at + 9 < data.length) {
    if (data[at] !== 0xff) return null;
    const marker = data[at + 1]!;
    // Fill bytes and markers without a length.
    if (marker === 0xff) {
      at += 1;
      continue;
    }
    if (marker === 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
      at += 2;
      continue;
    }
    const length = (data[at + 2]! << 8) | data[at + 3]!;
    // Start-of-frame markers: C0–CF except C4 (Huffman tables), C8 and CC.
    if (marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc) {
      const height = (data[at + 5]! << 8) | data[at + 6]!;
      const width = (data[at + 7]! << 8) | data[at + 8]!;
      return width > 0 && height > 0 ? { width, height } : null;
    }
    if (marker === 0xda || length < 2) return null;
    at += 2 + length;
  }
  return null;
}

/** The quality the shell is asked for: 0..1 as a whole number from 1 to 100. */
export function shellQuality(quality: number): number {
  return Math.min(100, Math.max(1, Math.round(quality * 100)));
}

/** The shell's codec for one catalogued photo; `read` fetches a shell URL. */
export function shellCodec(assetId: string, read: (url: string) => Promise<Uint8Array> = readShellBytes): JpegCodec {
  return {
    decode: async (data) => {
      const size = jpegSize(data);
      if (!size) throw new Error('Not a JPEG');
      return size;
    },
    resize: async (_bitmap, width, height) => ({ width, height }),
    encode: async (bitmap, quality) => {
      const longest = Math.max(bitmap.width, bitmap.height);
      const url = `asset://localhost/proof/${encodeURIComponent(assetId)}?max=${longest}&quality=${shellQuality(quality)}`;
      return new Blob([(await read(url)) as BlobPart], { type: 'image/jpeg' });
    },
  };
}

interface CanvasBitmap extends Bitmap {
  image: ImageBitmap;
}

/** The page's own codec: the web view decodes, scales and encodes on a canvas. */
export function canvasCodec(): JpegCodec<CanvasBitmap> {
  const wrap = (image: ImageBitmap): CanvasBitmap => ({ image, width: image.width, height: image.height });
  return {
    decode: async (data) => wrap(await createImageBitmap(new Blob([data as BlobPart], { type: 'image/jpeg' }))),
    resize: async (bitmap, width, height) =>
      wrap(await createImageBitmap(bitmap.image, { resizeWidth: width, resizeHeight: height, resizeQuality: 'high' })),
    encode: async (bitmap, quality) => {
      if (typeof OffscreenCanvas === 'undefined') throw new Error('Canvas unavailable for JPEG compression');
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d');
      if (!context) throw new Error('Canvas unavailable for JPEG compression');
      context.drawImage(bitmap.image, 0, 0);
      return canvas.convertToBlob({ type: 'image/jpeg', quality }).catch(() => null);
    },
  };
}

/** The JPEG to upload for a photo's preview bytes: through the shell's codec, else the canvas. */
export async function compressForUpload(data: Uint8Array, assetId: string): Promise<Blob> {
  try {
    return await compressPreview(data, shellCodec(assetId));
  } catch {
    return compressPreview(data, canvasCodec());
  }
}
