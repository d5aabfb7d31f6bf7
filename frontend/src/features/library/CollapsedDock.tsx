// The collapsed dock: the expand button and the overall progress circle.
import { Loader2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Tip } from '../../components/Tip';

export interface CollapsedDockProps {
  progress: { done: number; total: number } | null;
  scanning: boolean;
  onExpand(): void;
}

export function CollapsedDock({ progress, scanning, onExpand }: CollapsedDockProps) {
  const { t } = useTranslation();
  const tooltip = t('folder.globalProgressTooltip', { done: progress?.done ?? 0, total: progress?.total ?? 0 });
  return (
    <div className="flex flex-col items-center gap-3 py-3">
      <Tip label={t('layout.expandFolders')} side="right">
        <button type="button" onClick={onExpand} className="flex h-8 w-8 items-center justify-center rounded-md hover:bg-brand-muted">
          <span aria-hidden>📁</span>
        </button>
      </Tip>
      <Tip label={tooltip} side="right">
        <div
          data-testid="dock-global-progress"
          tabIndex={0}
          className="flex h-8 w-8 items-center justify-center rounded-full border border-line font-mono text-[9px] text-ink-secondary"
        >
          {scanning ? (
            <Loader2 className="h-4 w-4 animate-spin" aria-hidden />
          ) : progress ? (
            `${progress.done}/${progress.total}`
          ) : (
            '—'
          )}
        </div>
      </Tip>
    </div>
  );
}
