// Reading bytes the shell serves under its URL schemes (the web view's
// fetch() does not take custom schemes, XMLHttpRequest does).
import { assetUrl } from '../../../bridge';

/** The bytes at a shell URL; rejects unless it answers 200. */
export function readShellBytes(url: string): Promise<Uint8Array> {
  return new Promise((resolve, reject) => {
    const request = new XMLHttpRequest();
    request.open('GET', url);
    request.responseType = 'arraybuffer';
    request.onload = () =>
      request.status === 200
        ? resolve(new Uint8Array(request.response as ArrayBuffer))
        : reject(new Error(`Cannot read ${url}: status ${request.status}`));
    request.onerror = () => reject(new Error(`Cannot read ${url}`));
    request.send();
  });
}

/** The bytes of a catalogued file (a cached preview or a JPEG of the library). */
export function readCataloguedFile(path: string): Promise<Uint8Array> {
  return readShellBytes(assetUrl(path.replace(/\\/g, '/')));
}
