// What the planned ingest will do: photos and bytes, what is left out, the
// free space on each destination, the first five names and the problems.
import { useTranslation } from 'react-i18next';
import type { IngestPlan } from '../../records/ingest';
import { bytesText, folderLabel } from './ingestOptions';

export function PlanSummary({ plan, error, planning }: { plan: IngestPlan | null; error: string | null; planning: boolean }) {
  const { t } = useTranslation();
  if (error) return <p data-testid="ingest-plan-error" className="text-sm text-reject">{error}</p>;
  if (!plan) return <p className="text-sm text-ink-muted">{planning ? t('ingest.planning') : t('ingest.needsChoices')}</p>;
  return (
    <div data-testid="ingest-plan" className="space-y-2 rounded-md border border-line p-3 text-sm">
      <p data-testid="ingest-plan-counts">
        {t('ingest.planCounts', { photos: plan.photos, videos: plan.videos, size: bytesText(plan.bytes) })}
      </p>
      {(plan.skippedIngested > 0 || plan.duplicates > 0 || plan.videosLeftOut > 0) && (
        <p className="text-xs text-ink-secondary">
          {t('ingest.planLeftOut', { skipped: plan.skippedIngested, duplicates: plan.duplicates, videos: plan.videosLeftOut })}
        </p>
      )}
      <ul className="space-y-0.5 text-xs">
        {plan.destinations.map((space) => (
          <li key={space.path} data-testid="ingest-space" className={space.fits ? 'text-ink-secondary' : 'font-medium text-reject'}>
            {t(space.fits ? 'ingest.space' : 'ingest.spaceShort', {
              path: space.path,
              needed: bytesText(space.neededBytes),
              free: bytesText(space.freeBytes),
            })}
          </li>
        ))}
      </ul>
      {plan.preview.length > 0 && (
        <div>
          <span className="text-xs text-ink-muted">{t('ingest.namesPreview')}</span>
          <ul data-testid="ingest-names" className="font-mono text-xs">
            {plan.preview.map((entry) => (
              <li key={entry.source} className="truncate" title={entry.destination}>
                {`${folderLabel(entry.source)} → ${entry.destination}`}
              </li>
            ))}
          </ul>
        </div>
      )}
      {plan.problems.length > 0 && (
        <ul data-testid="ingest-problems" className="text-xs text-maybe">
          {plan.problems.slice(0, 5).map((problem) => (
            <li key={problem.file} className="truncate">{`${folderLabel(problem.file)}: ${problem.reason}`}</li>
          ))}
        </ul>
      )}
      {plan.files === 0 && <p className="text-xs text-ink-muted">{t('ingest.nothingToCopy')}</p>}
    </div>
  );
}
