import { describe, expect, it } from 'vitest';
import { readRecentSearches, rememberSearch, RECENT_SEARCHES_KEY } from './recent-searches';

function memoryStorage(initial: Record<string, string> = {}): Storage {
  const items = new Map(Object.entries(initial));
  return {
    get length() {
      return items.size;
    },
    clear: () => items.clear(),
    getItem: (key) => items.get(key) ?? null,
    key: (index) => [...items.keys()][index] ?? null,
    removeItem: (key) => void items.delete(key),
    setItem: (key, value) => void items.set(key, String(value))
  };
}

describe('recent searches', () => {
  it('keeps five, newest first, without duplicates', () => {
    const store = memoryStorage();
    for (const text of ['a1', 'b2', 'c3', 'd4', 'e5', 'f6']) rememberSearch(text, store);
    expect(readRecentSearches(store)).toEqual(['f6', 'e5', 'd4', 'c3', 'b2']);
    expect(rememberSearch(' c3 ', store)).toEqual(['c3', 'f6', 'e5', 'd4', 'b2']);
    expect(JSON.parse(store.getItem(RECENT_SEARCHES_KEY) ?? '')).toEqual(['c3', 'f6', 'e5', 'd4', 'b2']);
  });

  it.each([
    ['nothing stored', memoryStorage()],
    ['text that is not JSON', memoryStorage({ [RECENT_SEARCHES_KEY]: '{oops' })],
    ['JSON that is not a list', memoryStorage({ [RECENT_SEARCHES_KEY]: '{"a":1}' })],
    ['no storage at all', undefined]
  ])('reads an empty list from %s', (_, store) => {
    expect(readRecentSearches(store)).toEqual([]);
  });

  it('reads an empty list when storage throws, and still returns the new list', () => {
    const broken = memoryStorage();
    broken.getItem = () => {
      throw new Error('denied');
    };
    broken.setItem = () => {
      throw new Error('denied');
    };
    expect(readRecentSearches(broken)).toEqual([]);
    expect(rememberSearch('pump', broken)).toEqual(['pump']);
  });

  it('drops entries that are not text', () => {
    const store = memoryStorage({ [RECENT_SEARCHES_KEY]: '["ok", 3, null, ""]' });
    expect(readRecentSearches(store)).toEqual(['ok']);
  });
});
