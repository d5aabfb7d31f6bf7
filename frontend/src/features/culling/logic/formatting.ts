// Texts of the info panel: file sizes and optical metrics (key combinations
// are written by the shortcut editor's formatter).
import type { ExifMetadata } from '../../../records/library';
import { apertureText, focalLengthText, shutterText } from './exifDisplay';

/** "{n} B" below 1 KB, else KB or MB with one decimal (1 KB = 1024 bytes). */
export function formatSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1_048_576) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / 1_048_576).toFixed(1)} MB`;
}

/** Shutter speed, aperture, ISO and focal length that are present, as read, joined by " · "; "—" for none. */
export function opticalMetrics(exif: ExifMetadata | null | undefined): string {
  if (!exif) return '—';
  const parts = [
    shutterText(exif.shutterSpeed),
    apertureText(exif.aperture),
    exif.iso !== null && exif.iso !== undefined ? `ISO ${exif.iso}` : null,
    focalLengthText(exif.focalLength),
  ].filter((part): part is string => Boolean(part));
  return parts.length > 0 ? parts.join(' · ') : '—';
}
