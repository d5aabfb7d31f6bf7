// The options of an ingest as the back end takes them, made from the
// dialog's sources and choices.
import type { IngestOptions, IngestSource } from '../../records/ingest';
import type { IngestChoices } from './ingestStore';

/**
 * The options for `sources` and `choices`; null while something the back end
 * needs is missing (a source, a destination, a template). Texts are trimmed;
 * an empty backup means none.
 */
export function ingestOptions(sources: readonly IngestSource[], choices: IngestChoices): IngestOptions | null {
  const destination = choices.destination.trim();
  const folderTemplate = choices.folderTemplate.trim();
  const fileTemplate = choices.fileTemplate.trim();
  const backup = choices.backup.trim();
  if (sources.length === 0 || !destination || !folderTemplate || !fileTemplate) return null;
  return {
    sources: sources.map((source) => ({ ...source })),
    destination,
    folderTemplate,
    fileTemplate,
    backup: backup || null,
    ...(backup ? { backupFolderTemplate: choices.backupFolderTemplate.trim() || folderTemplate } : {}),
    jobName: choices.jobName.trim(),
    skipIngested: choices.skipIngested,
    includeVideos: choices.includeVideos,
  };
}

/** The last part of a path, the label a folder chosen as a source is shown by. */
export function folderLabel(path: string): string {
  const parts = path.split(/[\\/]+/).filter(Boolean);
  return parts[parts.length - 1] ?? path;
}

/** Bytes as the ingest shows them (powers of 1000, as cards are sold): "14.3 GB", "612 MB", "20 MB", "0 B". */
export function bytesText(bytes: number): string {
  if (!Number.isFinite(bytes) || bytes <= 0) return '0 B';
  const units = ['B', 'KB', 'MB', 'GB', 'TB'];
  let value = bytes;
  let unit = 0;
  while (value >= 1000 && unit < units.length - 1) {
    value /= 1000;
    unit += 1;
  }
  const shown = unit === 0 || value >= 100 ? String(Math.round(value)) : value.toFixed(1).replace(/\.0$/, '');
  return `${shown} ${units[unit]}`;
}
