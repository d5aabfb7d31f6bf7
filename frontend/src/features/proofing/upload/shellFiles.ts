// Reading the bytes of a catalogued file through the shell's asset scheme.
import { assetUrl } from '../../../bridge';
import { loadBlob } from './shellCodec';

/** The bytes of a catalogued file (a cached preview or a JPEG of the library). */
export async function readCataloguedFile(path: string): Promise<Uint8Array> {
  const blob = await loadBlob(assetUrl(path.replace(/\\/g, '/')));
  return new Uint8Array(await blob.arrayBuffer());
}
