// The running scan: processed count, an activity bar and the current file.
import { useTranslation } from 'react-i18next';
import type { ScanProgress } from '../../stores/culling';

export function ScanProgressBlock({ progress }: { progress: ScanProgress }) {
  const { t } = useTranslation();
  return (
    <div data-testid="scan-progress" className="mx-2 mb-2 rounded-md bg-keep-bg p-2 text-xs text-keep">
      <div className="flex justify-between">
        <span>{t('folder.scanning')}</span>
        <span>{t('folder.scanProcessed', { count: progress.processed })}</span>
      </div>
      <div className="mt-1 h-0.5 w-full animate-pulse rounded bg-keep" />
      {progress.currentFile && <div className="mt-1 truncate">{progress.currentFile}</div>}
    </div>
  );
}
