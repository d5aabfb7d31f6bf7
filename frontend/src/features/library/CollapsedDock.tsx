// The collapsed dock: the expand button, "Import" (an icon with its label,
// always shown) and the overall progress circle.
import { FolderPlus, Loader2, PanelLeftOpen } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Tip } from '../../components/Tip';
import { ImportButton } from './ImportButton';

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
        <button
          type="button"
          aria-label={t('layout.expandFolders')}
          onClick={onExpand}
          className="flex h-8 w-8 items-center justify-center rounded-md text-ink-secondary hover:bg-brand-muted"
        >
          <PanelLeftOpen className="h-4 w-4" aria-hidden />
        </button>
      </Tip>
      <ImportButton
        icon={FolderPlus}
        testId="dock-import"
        className="flex w-11 flex-col items-center gap-0.5 rounded-md bg-brand px-0.5 py-1 text-[10px] leading-tight text-brand-foreground hover:bg-brand-hover disabled:opacity-60"
      >
        <span className="w-full truncate text-center">{t('folder.importShort')}</span>
      </ImportButton>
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
