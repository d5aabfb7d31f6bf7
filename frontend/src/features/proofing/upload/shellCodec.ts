// The JPEG codec of the preview compression, run by the desktop shell: each
// encoding is a request for the catalogued photo's proof at a size and a
// quality (asset://localhost/proof/<asset id>?max=…&quality=…), made with
// libjpeg-turbo off the window's thread. The page never decodes the picture
// itself and never names a file: the shell finds the photo's JPEG by its id.
import { compressPreview, type Bitmap, type JpegCodec } from './compressPreview';

/** A picture of the photo at some size; the shell holds the pixels. */
export interface ProofBitmap extends Bitmap {
  assetId: string;
}

/**
 * The long side of the picture compression starts from. A client picks on a
 * screen: a larger picture would not fit the byte limit without losing more
 * to the quality than it gains in size, and costs far more to encode.
 */
export const PROOF_LONG_SIDE = 2048;

/** The address of the photo's proof with its long side at `max` pixels. */
export function proofUrl(assetId: string, max: number, quality: number): string {
  return `asset://localhost/proof/${encodeURIComponent(assetId)}?max=${max}&quality=${quality}`;
}

/** Width and height from the frame header of JPEG data; null when it is not a JPEG. */
export function jpegSize(data: Uint8Array): { width: number; height: number } | null {
  if (data.length < 4 || data[0] !== 0xff || data[1] !== 0xd8) return null;
  let at = 2;
  while (at + 9 < data.length) {
    if (data[at] !== 0xff) return null;
    const marker = data[at + 1]!;
    if (marker === 0xff) {
      at += 1;
      continue;
    }
    const length = (data[at + 2]! << 8) | data[at + 3]!;
    // Start-of-frame markers: C0 to CF except C4 (tables), C8 and CC.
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

/** Loads `url` as a Blob; the web view's fetch() does not take custom schemes, XMLHttpRequest does. */
export type BlobLoader = (url: string) => Promise<Blob>;

export const loadBlob: BlobLoader = (url) =>
  new Promise((resolve, reject) => {
    const request = new XMLHttpRequest();
    request.open('GET', url);
    request.responseType = 'blob';
    request.onload = () =>
      request.status === 200 || request.status === 0
        ? resolve(request.response as Blob)
        : reject(new Error(`Cannot read ${url}: status ${request.status}`));
    request.onerror = () => reject(new Error(`Cannot read ${url}`));
    request.send();
  });

function blobText(blob: Blob): Promise<string> {
  return new Promise((resolve) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result ?? ''));
    reader.onerror = () => resolve('');
    reader.readAsText(blob);
  });
}

/** The codec for the catalogued photo `assetId`. */
export function createShellCodec(assetId: string, load: BlobLoader = loadBlob): JpegCodec<ProofBitmap> {
  return {
    async decode(data) {
      const size = jpegSize(data);
      if (!size) throw new Error('The preview is not a JPEG');
      // The shell decodes at a reduced scale; the picture starts at screen size.
      const scale = Math.min(1, PROOF_LONG_SIDE / Math.max(size.width, size.height));
      return {
        assetId,
        width: Math.max(1, Math.round(size.width * scale)),
        height: Math.max(1, Math.round(size.height * scale)),
      };
    },
    async resize(bitmap, width, height) {
      return { assetId: bitmap.assetId, width, height };
    },
    async encode(bitmap, quality) {
      const max = Math.max(1, Math.round(Math.max(bitmap.width, bitmap.height)));
      const level = Math.min(100, Math.max(1, Math.round(quality * 100)));
      const answer = await load(proofUrl(bitmap.assetId, max, level));
      // The shell answers a failure as plain text saying why.
      if (!answer.type.startsWith('image/jpeg')) throw new Error((await blobText(answer)) || 'JPEG encode failed');
      return answer;
    },
  };
}

/** The JPEG to upload for the catalogued photo `assetId` whose preview bytes are `data`. */
export function compressCataloguedPreview(assetId: string, data: Uint8Array, load: BlobLoader = loadBlob): Promise<Blob> {
  return compressPreview(data, createShellCodec(assetId, load));
}
