import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';

import { ApiError, type PickAnswer, type ProjectApi } from './api';
import type { PickChange } from './picks';
import { PickSaver, type SaverEvents } from './saver';

// The saver listens for the browser coming back online.
beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal('window', new EventTarget());
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

// A service that holds picks and fails the next requests with `failures`.
function fakeService(failures: ApiError[] = []) {
  const picks = new Set<string>();
  const sent: string[] = [];
  const answer = (): PickAnswer => ({ picks: [...picks], pickCount: picks.size, selectionLimit: 9 });
  const change = (picked: boolean) => async (id: string) => {
    sent.push(`${picked ? '+' : '-'}${id}`);
    const failure = failures.shift();
    if (failure) throw failure;
    if (picked) picks.add(id);
    else picks.delete(id);
    return answer();
  };
  const api = { pick: change(true), unpick: change(false) } as unknown as ProjectApi;
  return { api, picks, sent };
}

function recorder() {
  const log = { states: [] as [number, boolean][], saved: [] as string[][], refused: [] as string[], locked: 0 };
  const events: SaverEvents = {
    onState: (pending, failing) => log.states.push([pending, failing]),
    onSaved: (picks) => log.saved.push(picks),
    onRefused: (id) => log.refused.push(id),
    onLocked: () => (log.locked += 1),
  };
  return { log, events };
}

describe('saving picks', () => {
  test('a change that meets no network waits, shows as failing, and is sent again', async () => {
    const service = fakeService([new ApiError(0, 'offline'), new ApiError(503, 'busy')]);
    const { log, events } = recorder();
    const saver = new PickSaver(service.api, events);
    saver.change('a', true);
    await vi.advanceTimersByTimeAsync(0);
    expect(log.states.at(-1)).toEqual([1, true]);
    expect(service.picks.size).toBe(0);
    await vi.advanceTimersByTimeAsync(1000); // second try: busy
    await vi.advanceTimersByTimeAsync(2000); // third try: saved
    expect(service.sent).toEqual(['+a', '+a', '+a']);
    expect([...service.picks]).toEqual(['a']);
    expect(log.states.at(-1)).toEqual([0, false]);
    expect(log.saved.at(-1)).toEqual(['a']);
  });

  test('coming back online tries at once', async () => {
    const service = fakeService([new ApiError(0, 'offline')]);
    const saver = new PickSaver(service.api, recorder().events);
    saver.change('a', true);
    await vi.advanceTimersByTimeAsync(0);
    window.dispatchEvent(new Event('online'));
    await vi.advanceTimersByTimeAsync(0);
    expect([...service.picks]).toEqual(['a']);
  });

  test('a refused change is dropped and the next one still goes', async () => {
    const service = fakeService([new ApiError(409, 'Selection limit reached: at most 1 photos')]);
    const { log, events } = recorder();
    const saver = new PickSaver(service.api, events);
    saver.change('a', true);
    saver.change('b', true);
    await vi.advanceTimersByTimeAsync(0);
    expect(log.refused).toEqual(['a']);
    expect([...service.picks]).toEqual(['b']);
    expect(saver.queue.size).toBe(0);
  });

  test('waiting changes are kept in the store until the service has them, and the next visit sends them', async () => {
    const kept: PickChange[][] = [];
    const store = { load: () => kept.at(-1) ?? [], save: (changes: readonly PickChange[]) => kept.push([...changes]) };
    const offline = fakeService([new ApiError(0, 'offline')]);
    const first = new PickSaver(offline.api, recorder().events, store);
    first.change('a', true);
    await vi.advanceTimersByTimeAsync(0);
    expect(store.load()).toEqual([{ photoId: 'a', picked: true }]);
    first.dispose(); // the tab is closed before the network returns

    const next = fakeService();
    const second = new PickSaver(next.api, recorder().events, store);
    expect(second.queue.applyTo([])).toEqual(new Set(['a']));
    await second.resume();
    expect([...next.picks]).toEqual(['a']);
    expect(store.load()).toEqual([]);

    second.change('b', true);
    second.discard(); // the selection was sent from another device meanwhile
    expect(second.queue.size).toBe(0);
    expect(store.load()).toEqual([]);
  });

  test('an ended session keeps the change until the page is unlocked again', async () => {
    const service = fakeService([new ApiError(401, 'Enter the access code to open this project')]);
    const { log, events } = recorder();
    const saver = new PickSaver(service.api, events);
    saver.change('a', true);
    await vi.advanceTimersByTimeAsync(30000);
    expect(log.locked).toBe(1);
    expect(service.sent).toEqual(['+a']);
    expect(saver.queue.size).toBe(1);
    await saver.resume();
    expect([...service.picks]).toEqual(['a']);
  });
});
