// The marks of a filmstrip or grid cell that is in a burst or a bracket:
// the frame count on the cell a folded stack shows, a bar over the frames of
// an unfolded one (a burst in the brand colour, a bracket in the maybe
// colour) and a focus mark on the burst's sharpest frame.
import { Crosshair } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import type { StackMarks } from './logic/stacks';

/** Nothing on a photo outside every stack. */
export function StackMark({ stackKind, stackFolded, stackCount = 0, stackStart, sharpest }: StackMarks) {
  const { t } = useTranslation();
  if (!stackKind) return null;
  const tint = stackKind === 'burst' ? 'bg-brand' : 'bg-maybe';
  const title = t(stackKind === 'burst' ? 'burst.burstOf' : 'burst.bracketOf', { count: stackCount });
  return (
    <>
      {!stackFolded && <span aria-hidden className={`absolute inset-x-0 top-0 h-0.5 ${tint}`} />}
      {(stackFolded || stackStart) && (
        <span
          data-testid="stack-badge"
          data-count={stackCount}
          data-kind={stackKind}
          title={title}
          className={`absolute left-0.5 top-0.5 rounded-sm px-1 text-[9px] font-bold leading-3 text-brand-foreground ${tint}`}
        >
          {stackKind === 'bracket' ? `±${stackCount}` : stackCount}
        </span>
      )}
      {sharpest && (
        <span data-testid="sharpest-mark" title={t('burst.sharpest')} className="absolute bottom-0.5 left-1/2 -translate-x-1/2 text-keep">
          <Crosshair size={10} />
        </span>
      )}
    </>
  );
}
