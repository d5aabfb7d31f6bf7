import { describe, expect, test } from 'vitest';

import { SaveQueue, decidePick, retryDelay } from './picks';

describe('a tap on a photo', () => {
  test.each([
    [[], 'a', 2, 'picked'],
    [['b'], 'a', 2, 'picked'],
    [['b', 'c'], 'a', 2, 'refused'],
    [['a', 'b'], 'a', 2, 'unpicked'],
    [['a'], 'a', 1, 'unpicked'],
  ] as const)('with picks %j, photo %s and limit %i is %s', (picks, photo, limit, decision) => {
    expect(decidePick(new Set(picks), photo, limit)).toBe(decision);
  });
});

describe('the save queue', () => {
  test('sends changes in order and only the last wish for a photo', () => {
    const queue = new SaveQueue();
    queue.change('a', true);
    queue.change('b', true);
    queue.change('a', false);
    expect(queue.size).toBe(2);
    const first = queue.next()!;
    expect(first.change).toEqual({ photoId: 'b', picked: true });
    queue.settle(first.change, first.token);
    expect(queue.next()!.change).toEqual({ photoId: 'a', picked: false });
  });

  test('keeps a change that was replaced while it was being sent', () => {
    const queue = new SaveQueue();
    queue.change('a', true);
    const sent = queue.next()!;
    queue.change('a', false); // tapped again before the answer came
    queue.settle(sent.change, sent.token);
    expect(queue.size).toBe(1);
    expect(queue.next()!.change).toEqual({ photoId: 'a', picked: false });
  });

  test('lays waiting changes over the picks the service holds', () => {
    const queue = new SaveQueue();
    queue.change('a', false);
    queue.change('c', true);
    expect([...queue.applyTo(['a', 'b'])].sort()).toEqual(['b', 'c']);
    queue.drop('c');
    expect([...queue.applyTo(['a', 'b'])].sort()).toEqual(['b']);
  });

  test('waits longer after each failure, at most 15 s', () => {
    expect([1, 2, 3, 4, 5, 10].map(retryDelay)).toEqual([1000, 2000, 4000, 8000, 15000, 15000]);
  });
});
