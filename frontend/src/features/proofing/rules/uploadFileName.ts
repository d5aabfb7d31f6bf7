// The name a photo is uploaded under.

/** `fileName` without its last extension and outer spaces ("photo" when nothing is left), then ".jpg". */
export function uploadFileName(fileName: string): string {
  const dot = fileName.lastIndexOf('.');
  const stem = (dot < 0 ? fileName : fileName.slice(0, dot)).trim();
  return `${stem || 'photo'}.jpg`;
}
