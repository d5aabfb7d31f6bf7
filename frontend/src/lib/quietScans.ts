// Scans the page starts in the background (the one at the end of an
// ingest, whose summary says what happened): their completion shows no
// "Scan complete" toast.
const quiet = new Set<string>();

/** The next completed scan of `folderId` shows no toast. */
export function markQuietScan(folderId: string): void {
  quiet.add(folderId);
}

/** True (once) when the completed scan of `folderId` was marked quiet. */
export function takeQuietScan(folderId: string): boolean {
  return quiet.delete(folderId);
}
