import { describe, expect, it } from 'vitest';
import type { TallyEntry } from '../records/library';
import type { CullingFilter, RatingParts, RatingRefinement } from '../stores/culling';
import { countsOfTally, inFilter, refinementArgs, toggledLabel } from './ratingFilter';

const atLeast = (count: number, ...labels: RatingRefinement['labels']): RatingRefinement => ({
  stars: { count, exactly: false },
  labels,
  blurry: false,
});
const exactly = (count: number, ...labels: RatingRefinement['labels']): RatingRefinement => ({
  stars: { count, exactly: true },
  labels,
  blurry: false,
});
const labels = (...labels: RatingRefinement['labels']): RatingRefinement => ({ stars: null, labels, blurry: false });
const rated = (ratingTag: RatingParts['ratingTag'], stars: number, colorLabel: RatingParts['colorLabel'] = 'none') => ({
  ratingTag,
  stars,
  colorLabel,
});

describe('which photos a flag filter narrowed by stars and labels holds', () => {
  it.each<[string, CullingFilter, RatingRefinement, RatingParts, boolean]>([
    ['keep with at least 3 stars: 4 stars', 'keep', atLeast(3), rated('keep', 4), true],
    ['keep with at least 3 stars: exactly 3', 'keep', atLeast(3), rated('keep', 3), true],
    ['keep with at least 3 stars: 2 stars', 'keep', atLeast(3), rated('keep', 2), false],
    ['keep with at least 3 stars: a maybe with 5', 'keep', atLeast(3), rated('maybe', 5), false],
    ['exactly 3 stars: 4 stars', 'all', exactly(3), rated('none', 4), false],
    ['exactly 3 stars: 3 stars', 'all', exactly(3), rated('reject', 3), true],
    ['unrated with at least 1 star', 'unrated', atLeast(1), rated('none', 1), true],
    ['unrated with at least 1 star: a keep', 'unrated', atLeast(1), rated('keep', 1), false],
    ['red or green: green', 'all', labels('red', 'green'), rated('none', 0, 'green'), true],
    ['red or green: no label', 'all', labels('red', 'green'), rated('none', 0), false],
    ['no label: no label', 'all', labels('none'), rated('none', 0), true],
    ['no label or blue: blue', 'maybe', labels('blue', 'none'), rated('maybe', 0, 'blue'), true],
    ['stars and label both: right stars, wrong label', 'all', atLeast(2, 'red'), rated('keep', 5, 'blue'), false],
    ['stars and label both: both right', 'all', atLeast(2, 'red'), rated('keep', 5, 'red'), true],
    // A rating does not change sharpness: a blurry list's photo stays in it while its rating fits.
    ['blurry keeps: a keep', 'keep', { ...labels(), blurry: true }, rated('keep', 0), true],
    ['blurry keeps: rated reject', 'keep', { ...labels(), blurry: true }, rated('reject', 0), false],
  ])('%s', (_, filter, refinement, parts, expected) => {
    expect(inFilter(filter, refinement, parts)).toBe(expected);
  });
});

describe('the core arguments of a stars and label filter', () => {
  it.each<[string, RatingRefinement, object]>([
    ['none', labels(), {}],
    ['at least', atLeast(3), { starsAtLeast: 3 }],
    ['exactly, with labels', exactly(5, 'red', 'none'), { starsExactly: 5, colorLabels: ['red', 'none'] }],
    ['possibly blurry, with stars', { ...atLeast(2), blurry: true }, { starsAtLeast: 2, possiblyBlurry: true }],
  ])('%s', (_, refinement, args) => {
    expect(refinementArgs(refinement)).toEqual(args);
  });
});

describe('counts under a filter from a folder tally', () => {
  const entry = (rating_tag: TallyEntry['rating_tag'], stars: number, color_label: TallyEntry['color_label'], count: number, pairs = 0) => ({
    rating_tag,
    stars,
    color_label,
    count,
    pairs,
  });
  const tally: TallyEntry[] = [
    entry('keep', 4, 'red', 2, 1),
    entry('keep', 1, 'none', 3),
    entry('maybe', 3, 'green', 1),
    entry('none', 0, 'none', 5, 2),
    entry('reject', 5, 'none', 1),
  ];

  it.each<[string, RatingRefinement, object]>([
    ['nothing narrowed', labels(), { all: 12, keep: 5, maybe: 1, none: 5, reject: 1, pairs: 3 }],
    ['at least 3 stars', atLeast(3), { all: 4, keep: 2, maybe: 1, none: 0, reject: 1, pairs: 1 }],
    ['exactly 1 star', exactly(1), { all: 3, keep: 3, maybe: 0, none: 0, reject: 0, pairs: 0 }],
    ['no label', labels('none'), { all: 9, keep: 3, maybe: 0, none: 5, reject: 1, pairs: 2 }],
    ['red or green with at least 3 stars', atLeast(3, 'red', 'green'), { all: 3, keep: 2, maybe: 1, none: 0, reject: 0, pairs: 1 }],
  ])('%s', (_, refinement, counts) => {
    expect(countsOfTally(tally, refinement)).toEqual(counts);
  });
});

describe('toggling a label', () => {
  it('adds it in the usual order and takes it out again', () => {
    const some = toggledLabel(toggledLabel(labels(), 'none'), 'red');
    expect(some.labels).toEqual(['red', 'none']);
    expect(toggledLabel(some, 'none').labels).toEqual(['red']);
  });
});
