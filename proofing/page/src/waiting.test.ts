import { describe, expect, test } from 'vitest';

import { browserStore } from './waiting';

// A Storage that holds one text per key, as the browser's does.
function memoryStorage(initial: Record<string, string> = {}): Storage {
  const items = new Map(Object.entries(initial));
  return {
    get length() {
      return items.size;
    },
    key: (index) => [...items.keys()][index] ?? null,
    getItem: (key) => items.get(key) ?? null,
    setItem: (key, value) => void items.set(key, String(value)),
    removeItem: (key) => void items.delete(key),
    clear: () => items.clear(),
  };
}

describe('waiting changes in the browser storage', () => {
  test('are kept per project and removed once none wait', () => {
    const storage = memoryStorage();
    const mine = browserStore('slugA', () => storage);
    const other = browserStore('slugB', () => storage);
    mine.save([{ photoId: 'a', picked: true }, { photoId: 'b', picked: false }]);
    expect(mine.load()).toEqual([{ photoId: 'a', picked: true }, { photoId: 'b', picked: false }]);
    expect(other.load()).toEqual([]);
    mine.save([]);
    expect(storage.length).toBe(0);
  });

  test.each([
    ['not JSON', '{"photoId"'],
    ['not a list', '{"photoId": "a", "picked": true}'],
    ['entries of another shape', '[{"photoId": 1, "picked": true}, null, "a", {"photoId": "b"}]'],
  ])('a stored value that is %s reads as nothing waiting', (_name, stored) => {
    const store = browserStore('slugA', () => memoryStorage({ 'loupewise-waiting-picks:slugA': stored }));
    expect(store.load()).toEqual([]);
  });

  test('storage that is off or full changes nothing for the page', () => {
    const refused = () => {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    };
    const store = browserStore('slugA', refused);
    expect(() => store.save([{ photoId: 'a', picked: true }])).not.toThrow();
    expect(store.load()).toEqual([]);
  });
});
