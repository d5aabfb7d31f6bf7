// The previews a folder still has to put on its website.
import type { UploadablePreview } from './collectPreviews';
import { uploadFileName } from './uploadFileName';

/**
 * The previews of `previews` whose upload name the website does not hold
 * yet (`onWebsite`, the names of its photos), one per upload name (the
 * first), in order.
 */
export function newPreviews(previews: readonly UploadablePreview[], onWebsite: ReadonlySet<string>): UploadablePreview[] {
  const names = new Set(onWebsite);
  return previews.filter((preview) => {
    const name = uploadFileName(preview.asset.fileName);
    if (names.has(name)) return false;
    names.add(name);
    return true;
  });
}
