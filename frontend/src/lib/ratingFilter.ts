// The stars, colour-label and "possibly blurry" filter beside the flag
// filter: which photos a filter holds, the arguments the core's list and
// count commands take for it, and a folder's counts under it from the tally
// a rating change carries. Whether a photo is blurry only the core knows
// (its score against the folder's sharpest): a rating never changes it, so
// a photo in a blurry list stays blurry, but a tally cannot count it.
import type { AssetRefinement, ColorLabel, RatingCounts, RatingTag, TallyEntry } from '../records/library';

/** The flag filters of the photo list. */
export type CullingFilter = 'all' | 'keep' | 'maybe' | 'reject' | 'unrated' | 'client-selected';

/** The three parts of a rating, each as the photo's record names it. */
export interface RatingParts {
  ratingTag: RatingTag;
  stars: number;
  colorLabel: ColorLabel;
}

/** The colour labels in the order the page offers them, "none" (no label) last. */
export const COLOR_LABELS: readonly ColorLabel[] = ['red', 'yellow', 'green', 'blue', 'purple', 'none'];

/** Photos with at least (or exactly) `count` stars, 1–5. */
export interface StarsFilter {
  count: number;
  exactly: boolean;
}

/**
 * The filter that narrows the flag filter: a stars filter or none, the
 * labels a photo may have (empty: any), and whether only the photos that
 * read "possibly blurry" are shown.
 */
export interface RatingRefinement {
  stars: StarsFilter | null;
  labels: readonly ColorLabel[];
  blurry: boolean;
}

export const NO_REFINEMENT: RatingRefinement = { stars: null, labels: [], blurry: false };

/** Whether two refinements narrow alike. */
export const sameRefinement = (a: RatingRefinement, b: RatingRefinement): boolean =>
  a.stars?.count === b.stars?.count &&
  a.stars?.exactly === b.stars?.exactly &&
  a.labels.join() === b.labels.join() &&
  a.blurry === b.blurry;

/** Whether counts under `refinement` can be summed from a tally (not when they hang on sharpness). */
export const countsFromTally = (refinement: RatingRefinement): boolean => !refinement.blurry;

/** The arguments `get_assets_window` and `get_rating_counts` take for `refinement`; empty when it narrows nothing. */
export function refinementArgs(refinement: RatingRefinement): AssetRefinement {
  const args: AssetRefinement = {};
  if (refinement.stars) args[refinement.stars.exactly ? 'starsExactly' : 'starsAtLeast'] = refinement.stars.count;
  if (refinement.labels.length > 0) args.colorLabels = [...refinement.labels];
  if (refinement.blurry) args.possiblyBlurry = true;
  return args;
}

/** Whether a photo with `stars` and `label` passes the stars and label parts of `refinement`. */
export function passesRefinement(refinement: RatingRefinement, stars: number, label: ColorLabel): boolean {
  const wanted = refinement.stars;
  if (wanted && (wanted.exactly ? stars !== wanted.count : stars < wanted.count)) return false;
  return refinement.labels.length === 0 || refinement.labels.includes(label);
}

/** Whether a photo whose flag is `tag` passes the flag filter (client picks are not a rating filter: all pass). */
export function passesFlagFilter(filter: CullingFilter, tag: RatingTag): boolean {
  if (filter === 'all' || filter === 'client-selected') return true;
  return filter === 'unrated' ? tag === 'none' : tag === filter;
}

/**
 * Whether a photo rated `parts` is in the list of `filter` narrowed by
 * `refinement`, as far as its rating tells (a blurry list's photo stays blurry).
 */
export function inFilter(filter: CullingFilter, refinement: RatingRefinement, parts: RatingParts): boolean {
  return passesFlagFilter(filter, parts.ratingTag) && passesRefinement(refinement, parts.stars, parts.colorLabel);
}

/** The flag counts of a folder's photos that pass `refinement`, summed from the folder's tally (see countsFromTally). */
export function countsOfTally(tally: readonly TallyEntry[], refinement: RatingRefinement): RatingCounts {
  const counts: RatingCounts = { all: 0, keep: 0, maybe: 0, reject: 0, none: 0, pairs: 0 };
  for (const entry of tally) {
    if (!passesRefinement(refinement, entry.stars, entry.color_label)) continue;
    counts[entry.rating_tag] += entry.count;
    counts.all += entry.count;
    counts.pairs = (counts.pairs ?? 0) + entry.pairs;
  }
  return counts;
}

/** `refinement` with `label` added, or taken out when it holds it already; labels kept in their usual order. */
export function toggledLabel(refinement: RatingRefinement, label: ColorLabel): RatingRefinement {
  const has = refinement.labels.includes(label);
  const labels = COLOR_LABELS.filter((each) => (each === label ? !has : refinement.labels.includes(each)));
  return { ...refinement, labels };
}

/** A saved refinement read back; anything malformed (older records have none) narrows nothing. */
export function readRefinement(value: unknown): RatingRefinement {
  if (!value || typeof value !== 'object') return NO_REFINEMENT;
  const { stars, labels, blurry } = value as Record<string, unknown>;
  let readStars: RatingRefinement['stars'] = null;
  if (stars && typeof stars === 'object') {
    const { count, exactly } = stars as Record<string, unknown>;
    if (Number.isInteger(count) && (count as number) >= 1 && (count as number) <= 5)
      readStars = { count: count as number, exactly: exactly === true };
  }
  const readLabels = Array.isArray(labels) ? COLOR_LABELS.filter((label) => labels.includes(label)) : [];
  return { stars: readStars, labels: readLabels, blurry: blurry === true };
}
