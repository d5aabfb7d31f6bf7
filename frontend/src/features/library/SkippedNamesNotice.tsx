// After a scan that left files out: how many had names that are not valid
// UTF-8 and how many were of a type that is not supported, until the notice
// is closed or the next scan starts; and how many ratings the scan took from
// XMP sidecars and the previews after it from the cameras.
import { X } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { useCullingStore } from '../../stores/culling';

export function SkippedNamesNotice() {
  const { t } = useTranslation();
  const unreadable = useCullingStore((state) => state.skippedUnreadableNames);
  const unsupported = useCullingStore((state) => state.skippedUnsupported);
  const fromSidecars = useCullingStore((state) => state.ratingsFromSidecars);
  if (unreadable <= 0 && unsupported <= 0 && fromSidecars <= 0) return null;
  const dismiss = () => {
    const culling = useCullingStore.getState();
    culling.setSkippedUnreadableNames(0);
    culling.setSkippedUnsupported(0);
    culling.setRatingsFromSidecars(0);
  };
  return (
    <div role="status" className="mx-2 mb-2 flex items-start gap-2 rounded-md bg-maybe-bg p-2 text-xs text-maybe">
      <span className="flex min-w-0 flex-1 flex-col">
        {unreadable > 0 && <span>{t('folder.skippedUnreadableNames', { count: unreadable })}</span>}
        {unsupported > 0 && <span>{t('folder.skippedUnsupported', { count: unsupported })}</span>}
        {fromSidecars > 0 && <span>{t('folder.ratingsFromSidecars', { count: fromSidecars })}</span>}
      </span>
      <button type="button" aria-label={t('folder.dismissNotice')} onClick={dismiss} className="shrink-0 rounded p-0.5 hover:bg-brand-muted">
        <X className="h-3 w-3" aria-hidden />
      </button>
    </div>
  );
}
