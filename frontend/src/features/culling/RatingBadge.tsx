// The rating of a photo as a badge: its colour, an icon of its own and its
// name, so it reads without telling the colours apart. Unrated photos get
// no badge.
import { Check, CircleHelp, X, type LucideIcon } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import type { RatingTag } from '../../records/library';

interface RatingLook {
  icon: LucideIcon;
  /** Solid background for badges over a photo. */
  solid: string;
  /** Tinted background with coloured text for badges on a panel. */
  tinted: string;
}

export const RATING_LOOK: Readonly<Record<Exclude<RatingTag, 'none'>, RatingLook>> = {
  keep: { icon: Check, solid: 'bg-keep text-white shadow', tinted: 'bg-keep-bg text-keep' },
  maybe: { icon: CircleHelp, solid: 'bg-maybe text-black shadow', tinted: 'bg-maybe-bg text-maybe' },
  reject: { icon: X, solid: 'bg-reject text-white shadow', tinted: 'bg-reject-bg text-reject' },
};

/** The look of `tag`, or null for an unrated photo. */
export function ratingLook(tag: RatingTag | undefined): RatingLook | null {
  return tag && tag !== 'none' ? RATING_LOOK[tag] : null;
}

export interface RatingBadgeProps {
  tag: RatingTag | undefined;
  /** "solid" over a photo, "tinted" on a panel, "mark" for the small icon-only disc of a filmstrip cell. */
  tone?: 'solid' | 'tinted' | 'mark';
  className?: string;
}

/**
 * The badge of `tag`: icon and name, or as a "mark" the icon alone in a
 * coloured disc named for screen readers. Nothing for "none".
 */
export function RatingBadge({ tag, tone = 'solid', className = '' }: RatingBadgeProps) {
  const { t } = useTranslation();
  const look = ratingLook(tag);
  if (!look || !tag) return null;
  const Icon = look.icon;
  if (tone === 'mark')
    return (
      <span
        data-testid="rating-mark"
        data-rating={tag}
        role="img"
        aria-label={t(`rating.${tag}`)}
        className={`flex h-3.5 w-3.5 items-center justify-center rounded-full ring-1 ring-black/60 ${look.solid} ${className}`}
      >
        <Icon size={10} strokeWidth={3.5} aria-hidden />
      </span>
    );
  return (
    <span
      data-testid="rating-badge"
      data-rating={tag}
      className={`inline-flex items-center gap-1 rounded-full px-2 py-0.5 font-sans text-xs font-semibold uppercase tracking-wide ${look[tone]} ${className}`}
    >
      <Icon size={12} strokeWidth={3} aria-hidden />
      {t(`rating.${tag}`)}
    </span>
  );
}
