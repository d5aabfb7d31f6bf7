// How a sideways drag of the top card of the stacked deck ends.

/** A drag longer than this many pixels turns the deck. */
export const SWIPE_DISTANCE_PX = 50;
/** A release faster than this many pixels per millisecond is a flick, which turns the deck whatever the distance. */
export const FLICK_SPEED_PX_PER_MS = 0.5;

/**
 * The step a drag ends with: +1 brings the next card to the top (a drag to
 * the left), -1 the previous one (to the right), 0 leaves the deck as it is.
 * `dx` is the drag's distance in pixels, `speed` the pointer's speed at
 * release in pixels per millisecond (signed like `dx`).
 */
export function swipeStep(dx: number, speed: number): -1 | 0 | 1 {
  if (Math.abs(dx) > SWIPE_DISTANCE_PX || Math.abs(speed) > FLICK_SPEED_PX_PER_MS) {
    const direction = Math.abs(dx) > SWIPE_DISTANCE_PX ? dx : speed;
    return direction < 0 ? 1 : -1;
  }
  return 0;
}

/** The index `step` cards on from `index` in a deck of `count`, wrapping at both ends. */
export function turnDeck(index: number, step: number, count: number): number {
  if (count <= 0) return 0;
  return (((index + step) % count) + count) % count;
}
