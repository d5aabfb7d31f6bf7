// After a scan that left out files whose names are not valid UTF-8: how
// many, until the notice is closed or the next scan starts.
import { X } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { useCullingStore } from '../../stores/culling';

export function SkippedNamesNotice() {
  const { t } = useTranslation();
  const count = useCullingStore((state) => state.skippedUnreadableNames);
  const setCount = useCullingStore((state) => state.setSkippedUnreadableNames);
  if (count <= 0) return null;
  return (
    <div role="status" className="mx-2 mb-2 flex items-start gap-2 rounded-md bg-maybe-bg p-2 text-xs text-maybe">
      <span className="min-w-0 flex-1">{t('folder.skippedUnreadableNames', { count })}</span>
      <button
        type="button"
        aria-label={t('folder.dismissNotice')}
        onClick={() => setCount(0)}
        className="shrink-0 rounded p-0.5 hover:bg-brand-muted"
      >
        <X className="h-3 w-3" aria-hidden />
      </button>
    </div>
  );
}
