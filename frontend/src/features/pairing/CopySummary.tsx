// Step 2: the outcome of the copy and the output folder card.
import { Check, Folder } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import type { CopyMatchedResult } from '../../records/workflows';
import { lastComponent } from './rules';

export interface CopySummaryProps {
  result: CopyMatchedResult;
  onOpenFolder(path: string): void;
}

export function CopySummary({ result, onOpenFolder }: CopySummaryProps) {
  const { t } = useTranslation();
  const partial = result.failed > 0;
  const accent = partial ? 'text-maybe' : 'text-brand';
  return (
    <div className="flex flex-1 flex-col items-center justify-center gap-4 text-center" data-partial={partial || undefined}>
      <span
        className={`flex h-16 w-16 items-center justify-center rounded-full ${
          partial ? 'bg-maybe-bg shadow-[0_0_40px_var(--maybe-bg)]' : 'bg-brand-muted shadow-[0_0_40px_var(--brand-muted)]'
        } ${accent}`}
      >
        <Check size={32} />
      </span>
      <h2 className="text-lg font-semibold text-ink">
        {partial ? t('pairing.copyCompletePartial') : t('pairing.copyComplete')}
      </h2>
      <p className="text-sm text-ink-secondary">{t('pairing.copySummary', { count: result.copied })}</p>
      <div>
        <div data-testid="copied-count" className={`font-mono text-6xl ${accent}`}>
          {result.copied}
        </div>
        <div className="text-xs uppercase tracking-wider text-ink-secondary">{t('pairing.copied')}</div>
      </div>
      <div className="flex items-center gap-4 text-sm text-ink-secondary">
        <span>
          <span data-testid="skipped-count" className="font-mono text-ink">{result.skipped}</span> {t('pairing.skipped')}
        </span>
        <span aria-hidden className="h-4 w-px bg-line" />
        <span>
          <span data-testid="failed-count" className={`font-mono ${partial ? 'text-reject' : 'text-ink'}`}>
            {result.failed}
          </span>{' '}
          {t('pairing.failed')}
        </span>
      </div>
      {partial && result.firstError && (
        <p data-testid="first-error" className="max-w-lg break-words text-xs text-reject">
          {result.firstError}
        </p>
      )}
      <div className="mt-2 flex w-full max-w-lg items-center gap-3 rounded-xl border border-line bg-panel p-4 text-left">
        <Folder size={20} className={accent} />
        <div className="min-w-0 flex-1">
          <div className="text-[10px] font-semibold uppercase tracking-wider text-ink-secondary">{t('pairing.outputDir')}</div>
          <div className="truncate text-sm text-ink">{lastComponent(result.targetDir)}</div>
          <div title={result.targetDir} className="truncate font-mono text-xs text-ink-muted">
            {result.targetDir}
          </div>
        </div>
        <button
          type="button"
          onClick={() => onOpenFolder(result.targetDir)}
          className="rounded-md border border-line px-3 py-1.5 text-xs text-ink hover:border-line-hover"
        >
          {t('pairing.openOutputDir')}
        </button>
      </div>
    </div>
  );
}
