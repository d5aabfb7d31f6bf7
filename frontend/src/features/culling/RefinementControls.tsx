// The stars, colour-label and sharpness filters beside the flag pills: a
// stars choice (any, at least N or exactly N), one toggle per label and for
// "no label", and the "Possibly blurry" toggle. Each runs its action, as
// the palette does.
import { useTranslation } from 'react-i18next';
import { CULLING_ACTION } from '../../actions/ids';
import { runAction } from '../../actions/registry';
import { COLOR_LABELS, useCullingStore, type RatingRefinement } from '../../stores/culling';
import { LABEL_DOT } from './RatingMarks';
import { useBlurryBelow } from './useBlurryBelow';

const COUNTS = [1, 2, 3, 4, 5] as const;

/** The select value of a stars filter. */
const starsValue = (stars: RatingRefinement['stars']) => (stars ? `${stars.exactly ? 'exactly' : 'atLeast'}${stars.count}` : 'any');

/** The action that shows the stars filter of a select value. */
const STARS_ACTION: Readonly<Record<string, string>> = {
  any: CULLING_ACTION.starsAny,
  ...Object.fromEntries(
    COUNTS.flatMap((count) => [
      [`atLeast${count}`, CULLING_ACTION[`starsAtLeast${count}`]],
      [`exactly${count}`, CULLING_ACTION[`starsExactly${count}`]],
    ]),
  ),
};

const LABEL_ACTION = {
  red: CULLING_ACTION.labelFilterRed,
  yellow: CULLING_ACTION.labelFilterYellow,
  green: CULLING_ACTION.labelFilterGreen,
  blue: CULLING_ACTION.labelFilterBlue,
  purple: CULLING_ACTION.labelFilterPurple,
  none: CULLING_ACTION.labelFilterNone,
} as const;

export function RefinementControls() {
  const { t } = useTranslation();
  const refinement = useCullingStore((state) => state.refinement);
  const blurryBelow = useBlurryBelow();
  return (
    <div className="flex shrink-0 items-center gap-1">
      <select
        data-testid="filter-stars"
        aria-label={t('filter.stars')}
        value={starsValue(refinement.stars)}
        onChange={(event) => void runAction(STARS_ACTION[event.target.value]!)}
        className="rounded-md border border-line bg-surface px-1 py-0.5 text-ink"
      >
        <option value="any">{t('filter.starsAny')}</option>
        {COUNTS.map((count) => (
          <option key={`atLeast${count}`} value={`atLeast${count}`}>
            {t('filter.starsAtLeast', { count })}
          </option>
        ))}
        {COUNTS.map((count) => (
          <option key={`exactly${count}`} value={`exactly${count}`}>
            {t('filter.starsExactly', { count })}
          </option>
        ))}
      </select>
      <div role="group" aria-label={t('filter.labels')} className="flex items-center gap-0.5">
        {COLOR_LABELS.map((label) => {
          const on = refinement.labels.includes(label);
          const name = label === 'none' ? t('filter.labelNone') : t(`label.${label}`);
          return (
            <button
              key={label}
              type="button"
              data-testid={`filter-label-${label}`}
              aria-pressed={on}
              title={name}
              onClick={() => void runAction(LABEL_ACTION[label])}
              className={`flex h-6 items-center rounded-full px-1.5 ${on ? 'bg-brand-muted ring-1 ring-brand' : 'hover:bg-brand-muted'}`}
            >
              {label === 'none' ? (
                <span className="text-[10px] text-ink-secondary">{name}</span>
              ) : (
                <>
                  <span aria-hidden className={`inline-block h-2.5 w-2.5 rounded-full ring-1 ring-black/40 ${LABEL_DOT[label]}`} />
                  <span className="sr-only">{name}</span>
                </>
              )}
            </button>
          );
        })}
      </div>
      <button
        type="button"
        data-testid="filter-blurry"
        aria-pressed={refinement.blurry}
        title={t('filter.possiblyBlurryHint', { threshold: blurryBelow })}
        onClick={() => void runAction(CULLING_ACTION.possiblyBlurry)}
        className={`flex h-6 items-center rounded-full px-1.5 text-[10px] ${refinement.blurry ? 'bg-brand-muted text-ink ring-1 ring-brand' : 'text-ink-secondary hover:bg-brand-muted'}`}
      >
        {t('filter.possiblyBlurry')}
      </button>
    </div>
  );
}
