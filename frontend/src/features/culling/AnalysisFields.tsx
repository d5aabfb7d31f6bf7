// The info panel's focus and exposure: the sharpness score against the
// folder (and within the burst), "possibly blurry" below the threshold, the
// histogram of the preview (luminance filled, red, green and blue outlined)
// and the shares of clipped highlights and shadows.
import { useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { analysisQuery } from '../../queries/analysis';
import type { PhotoAnalysis } from '../../records/analysis';
import { histogramPath, possiblyBlurry } from './logic/analysisDisplay';
import { useBlurryBelow } from './useBlurryBelow';
import { useShownStacks } from './useShownStacks';

const WIDTH = 256;
const HEIGHT = 64;
const CHANNELS = [
  ['red', '#ef4444'],
  ['green', '#22c55e'],
  ['blue', '#3b82f6'],
] as const;

function Label({ text }: { text: string }) {
  return <div className="text-[10px] uppercase tracking-wider text-ink-muted">{text}</div>;
}

const percent = (share: number | null) => `${((share ?? 0) * 100).toFixed(1)}%`;

function Histogram({ histogram }: { histogram: NonNullable<PhotoAnalysis['histogram']> }) {
  return (
    <svg data-testid="histogram" viewBox={`0 0 ${WIDTH} ${HEIGHT}`} className="h-16 w-full rounded bg-black/40" preserveAspectRatio="none">
      <path d={histogramPath(histogram.luma, WIDTH, HEIGHT)} fill="rgba(255,255,255,0.35)" />
      {CHANNELS.map(([channel, colour]) => (
        <path key={channel} d={histogramPath(histogram[channel], WIDTH, HEIGHT)} fill="none" stroke={colour} strokeWidth={1} opacity={0.8} />
      ))}
    </svg>
  );
}

/** The fields for the photo `assetId`; "Not analysed yet" until the core has its analysis. */
export function AnalysisFields({ assetId }: { assetId: string }) {
  const { t } = useTranslation();
  const { data: analysis } = useQuery(analysisQuery(assetId));
  const blurryBelow = useBlurryBelow();
  const inBurst = useShownStacks().stackOf.get(assetId)?.scores[assetId];
  if (!analysis) return <div data-testid="analysis-pending" className="text-ink-muted">{t('analysis.pending')}</div>;
  if (analysis.error)
    return <div data-testid="analysis-error" className="text-ink-muted">{t('analysis.failed', { reason: analysis.error })}</div>;
  return (
    <div className="space-y-2">
      <Label text={t('analysis.sharpness')} />
      <div data-testid="sharpness-score" className="flex items-center gap-2">
        <span className="font-bold">{analysis.sharpness ? Math.round(analysis.sharpness.score) : '—'}</span>
        {inBurst !== undefined && <span className="text-ink-secondary">{t('analysis.inBurst', { score: Math.round(inBurst) })}</span>}
        {possiblyBlurry(analysis, blurryBelow) && (
          <span data-testid="possibly-blurry" className="rounded bg-reject-bg px-1 text-reject">
            {t('analysis.possiblyBlurry')}
          </span>
        )}
      </div>
      {analysis.histogram && (
        <>
          <Label text={t('analysis.histogram')} />
          <Histogram histogram={analysis.histogram} />
        </>
      )}
      <div data-testid="clipped-shares" className="text-ink-secondary">
        {t('analysis.clipped', { highlights: percent(analysis.clippedHighlights), shadows: percent(analysis.clippedShadows) })}
      </div>
    </div>
  );
}
