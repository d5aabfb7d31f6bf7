// The mark on a client's pick that matches no photo of the folder: it is
// shown from its web copy.
import { Globe } from 'lucide-react';
import { useTranslation } from 'react-i18next';

/** "Web copy · not in this folder", as a small pill. */
export function NotInFolderMark({ className = '' }: { className?: string }) {
  const { t } = useTranslation();
  return (
    <span
      data-testid="not-in-folder"
      className={`inline-flex items-center gap-1 rounded-full bg-maybe-bg px-2 py-0.5 font-sans text-xs font-medium text-maybe ${className}`}
    >
      <Globe size={12} aria-hidden />
      {`${t('proofing.webCopy')} · ${t('proofing.notInFolder')}`}
    </span>
  );
}
