// The texts of the last searches the user opened a result for, newest first. Storage is a
// convenience: when it cannot be read or written the list is simply empty.

export const RECENT_SEARCHES_KEY = 'sidebar-search-recent';
export const RECENT_SEARCHES_LIMIT = 5;

function storage(): Storage | undefined {
  try {
    return globalThis.localStorage;
  } catch {
    return undefined;
  }
}

export function readRecentSearches(store: Storage | undefined = storage()): string[] {
  try {
    const parsed = JSON.parse(store?.getItem(RECENT_SEARCHES_KEY) ?? '[]') as unknown;
    if (!Array.isArray(parsed)) return [];
    return parsed.filter((item): item is string => typeof item === 'string' && item.trim() !== '').slice(0, RECENT_SEARCHES_LIMIT);
  } catch {
    return [];
  }
}

/** Puts the text first (once), keeps five, stores the list and returns it. */
export function rememberSearch(text: string, store: Storage | undefined = storage()): string[] {
  const entry = text.trim();
  const current = readRecentSearches(store);
  if (!entry) return current;
  const next = [entry, ...current.filter((item) => item !== entry)].slice(0, RECENT_SEARCHES_LIMIT);
  try {
    store?.setItem(RECENT_SEARCHES_KEY, JSON.stringify(next));
  } catch {
    // Full or disabled storage: the list holds for this page only.
  }
  return next;
}
