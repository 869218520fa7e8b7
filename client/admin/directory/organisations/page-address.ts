// A page reads some query parameters once, acts on them, and takes them out of the address so a
// reload or a shared link does not act again.

export interface TakenParam {
  /** The parameter's value, or null when the address has none. */
  value: string | null;
  /** The page's address (path, query, fragment) without the parameter; null when there was none. */
  address: string | null;
}

export function takeParam(url: URL, name: string): TakenParam {
  if (!url.searchParams.has(name)) return { value: null, address: null };
  const clean = new URL(url);
  clean.searchParams.delete(name);
  return { value: url.searchParams.get(name), address: `${clean.pathname}${clean.search}${clean.hash}` };
}
