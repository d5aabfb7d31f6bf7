import { beforeEach, describe, expect, it } from 'vitest';
import { createThumbnailGate, type GateClock, type ThumbnailGate } from './thumbnailGate';

/** A clock whose timers and paints run only when the test says so. */
function manualClock() {
  let now = 0;
  const timers = new Map<number, { at: number; run: () => void }>();
  const paints: (() => void)[] = [];
  let nextId = 1;
  const clock: GateClock = {
    setTimeout: (run, ms) => {
      timers.set(nextId, { at: now + ms, run });
      return nextId++;
    },
    clearTimeout: (id) => void timers.delete(id as number),
    afterPaint: (run) => void paints.push(run),
  };
  return {
    clock,
    advance(ms: number) {
      now += ms;
      for (const [id, timer] of [...timers].sort((a, b) => a[1].at - b[1].at)) {
        if (timer.at > now) continue;
        timers.delete(id);
        timer.run();
      }
    },
    paint: () => paints.splice(0).forEach((run) => run()),
  };
}

let time: ReturnType<typeof manualClock>;
let current: number;
let gate: ThumbnailGate;
const shown = (...urls: string[]) => urls.filter((url) => gate.isShown(url));

beforeEach(() => {
  time = manualClock();
  current = 5;
  gate = createThumbnailGate({ currentIndex: () => current, clock: time.clock, giveUpMs: 3000 });
});

describe('the thumbnail gate', () => {
  it('lets pictures in one at a time, nearest the photo on screen first, each after the last one painted', () => {
    gate.want('a', 0);
    expect(shown('a')).toEqual(['a']);
    gate.want('b', 9);
    gate.want('c', 4);
    expect(shown('b', 'c')).toEqual([]);
    gate.settled('a');
    expect(shown('c')).toEqual([]);
    time.paint();
    expect(shown('b', 'c')).toEqual(['c']);
    gate.settled('c');
    time.paint();
    expect(shown('b')).toEqual(['b']);
  });

  it('lets nothing new in while held, and goes on once released', () => {
    gate.hold();
    gate.want('a', 5);
    expect(shown('a')).toEqual([]);
    gate.release();
    expect(shown('a')).toEqual(['a']);
  });

  it('moves on when the cell goes away or its picture never loads', () => {
    gate.want('a', 5);
    gate.want('b', 6);
    gate.want('c', 7);
    gate.drop('a');
    expect(shown('b')).toEqual(['b']);
    time.advance(3000);
    expect(shown('c')).toEqual(['c']);
  });

  it('shows a picture let in before at once, without queueing it again', () => {
    const listened: number[] = [];
    gate.subscribe(() => listened.push(1));
    gate.want('a', 5);
    gate.settled('a');
    time.paint();
    gate.drop('a');
    gate.hold();
    gate.want('a', 5);
    expect(shown('a')).toEqual(['a']);
    expect(listened).toHaveLength(1);
  });
});
