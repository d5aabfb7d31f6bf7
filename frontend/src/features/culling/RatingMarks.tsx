// A photo's stars and colour label beside its flag: the stars as a row of
// star signs with their count for screen readers, the label as a coloured
// dot with its name, so it reads without telling the colours apart. Nothing
// for no stars and no label.
import { useTranslation } from 'react-i18next';
import type { ColorLabel } from '../../records/library';
import type { ShownMarks } from './useShownMarks';

/** The dot colour of each label. */
export const LABEL_DOT: Readonly<Record<Exclude<ColorLabel, 'none'>, string>> = {
  red: 'bg-red-500',
  yellow: 'bg-yellow-400',
  green: 'bg-green-500',
  blue: 'bg-blue-500',
  purple: 'bg-purple-500',
};

export interface RatingMarksProps {
  marks: ShownMarks;
  /** "solid" over a photo, "tinted" on a panel, "cell" for the compact form of a filmstrip cell (no label name). */
  tone?: 'solid' | 'tinted' | 'cell';
  className?: string;
}

/** The stars and label of `marks`; nothing when it has neither. */
export function RatingMarks({ marks, tone = 'solid', className = '' }: RatingMarksProps) {
  const { t } = useTranslation();
  const { stars, colorLabel } = marks;
  if (stars === 0 && colorLabel === 'none') return null;
  const look =
    tone === 'solid'
      ? 'rounded-full bg-black/60 px-2 py-0.5 text-xs text-white shadow'
      : tone === 'tinted'
        ? 'text-xs text-ink'
        : 'rounded-sm bg-black/60 px-0.5 text-[8px] leading-tight text-white';
  return (
    <span data-testid="rating-marks" className={`inline-flex items-center gap-1.5 font-sans ${look} ${className}`}>
      {stars > 0 && (
        <span data-testid="rating-stars" data-stars={stars} role="img" aria-label={t('rating.stars', { count: stars })}>
          {tone === 'cell' ? `★${stars}` : '★'.repeat(stars)}
        </span>
      )}
      {colorLabel !== 'none' && (
        <span data-testid="rating-label" data-label={colorLabel} className="inline-flex items-center gap-1">
          <span
            aria-hidden
            className={`inline-block rounded-full ring-1 ring-black/40 ${LABEL_DOT[colorLabel]} ${tone === 'cell' ? 'h-1.5 w-1.5' : 'h-2.5 w-2.5'}`}
          />
          <span className={tone === 'cell' ? 'sr-only' : ''}>{t(`label.${colorLabel}`)}</span>
        </span>
      )}
    </span>
  );
}
