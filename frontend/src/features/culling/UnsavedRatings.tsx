// The workspace bar's notice while ratings cannot be stored: how many wait
// and why the last write failed. They stay queued and are tried again.
import { CloudOff } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { useCullingStore } from '../../stores/culling';

export function UnsavedRatings() {
  const { t } = useTranslation();
  const count = useCullingStore((state) => state.ratingQueue.size);
  const error = useCullingStore((state) => state.ratingSaveError);
  if (error === null || count === 0) return null;
  return (
    <span
      data-testid="ratings-not-saved"
      role="status"
      title={error}
      className="flex min-w-0 items-center gap-1 rounded-md bg-reject-bg px-2 py-1 font-semibold text-reject"
    >
      <CloudOff size={14} aria-hidden className="shrink-0" />
      <span className="shrink-0">{t('rating.notSavedCount', { count })}</span>
      <span className="truncate font-mono font-normal">{`— ${error}`}</span>
    </span>
  );
}
