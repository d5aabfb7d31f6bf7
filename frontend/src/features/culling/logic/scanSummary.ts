// What the toast at the end of a scan says: how many photos the folder
// holds, and for a rescan what changed (added, missing, unreadable).
import type { TFunction } from 'i18next';
import type { EventPayload } from '../../../bridge';

type ScanCompleted = EventPayload<'scan://completed'>;

/**
 * "120 files", then for a folder scanned before "3 added" (or "no changes"
 * when nothing was added, missing or unreadable), then "2 missing" and
 * "1 unreadable" whenever there are such photos, joined by " · ".
 */
export function scanSummary(scan: ScanCompleted, t: TFunction): string {
  const added = scan.added_count ?? scan.total_count;
  const rescan = added < scan.total_count;
  const parts = [t('toast.success.scanCompleteDesc', { count: scan.total_count })];
  if (rescan && added > 0) parts.push(t('toast.success.scanAdded', { count: added }));
  if (scan.missing_count > 0) parts.push(t('toast.success.scanMissing', { count: scan.missing_count }));
  if (scan.unreadable_count > 0) parts.push(t('toast.success.scanUnreadable', { count: scan.unreadable_count }));
  if (rescan && parts.length === 1) parts.push(t('toast.success.scanNoChanges'));
  return parts.join(' · ');
}
