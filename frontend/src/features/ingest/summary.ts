// The end of an ingest in words: copied, skipped, duplicates, verified,
// failed with the reasons, and each source that stopped with why.
import type { IngestSummary } from '../../records/ingest';
import { folderLabel } from './ingestOptions';
import type { Translate } from '../../i18n/translate';

/** How many failed files the summary names. */
export const FAILED_SHOWN = 5;

/** The summary's lines: the counts, each stopped source, the first failed files with their reasons. */
export function summaryLines(t: Translate, summary: Omit<IngestSummary, 'ingestId'>): string[] {
  const lines = [
    t('ingest.summaryCounts', {
      copied: summary.copied,
      skipped: summary.skipped,
      duplicates: summary.duplicates,
      verified: summary.verified,
      failed: summary.failed.length,
    }),
  ];
  for (const source of summary.sources) {
    if (source.state === 'stopped') lines.push(t('ingest.sourceStopped', { label: source.label || folderLabel(source.path), reason: source.message ?? '' }));
  }
  for (const problem of summary.failed.slice(0, FAILED_SHOWN)) lines.push(`${folderLabel(problem.file)}: ${problem.reason}`);
  if (summary.failed.length > FAILED_SHOWN) lines.push(t('ingest.moreFailed', { count: summary.failed.length - FAILED_SHOWN }));
  return lines;
}
