// Texts of the info panel: optical metrics (key combinations
// are written by the shortcut editor's formatter).
import type { ExifMetadata } from '../../../records/library';
import { apertureText, focalLengthText, shutterText } from './exifDisplay';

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
