// Resolved references kept in memory for five minutes, per "{referenceType}:{referenceId}", so a
// record page that re-renders its attachments does not ask again. Only uncached references are
// sent; a failed resolve leaves what was cached.

import { RESOLVE_BATCH, type ReferencePair, type ResolvedReference } from './api';

export const RESOLVE_TTL_MS = 5 * 60 * 1000;

/** Resolves a batch; null when the call failed. */
export type Resolver = (references: ReferencePair[]) => Promise<ResolvedReference[] | null>;

export function pairKey(reference: ReferencePair): string {
  return `${reference.referenceType}:${reference.referenceId}`;
}

interface Entry {
  value: ResolvedReference;
  storedAt: number;
}

export class ReferenceCache {
  #entries = new Map<string, Entry>();
  readonly #now: () => number;
  readonly #ttl: number;

  constructor(now: () => number = Date.now, ttlMs = RESOLVE_TTL_MS) {
    this.#now = now;
    this.#ttl = ttlMs;
  }

  /** The cached resolution while it is fresh. */
  get(reference: ReferencePair): ResolvedReference | undefined {
    const key = pairKey(reference);
    const entry = this.#entries.get(key);
    if (!entry) return undefined;
    if (this.#now() - entry.storedAt >= this.#ttl) {
      this.#entries.delete(key);
      return undefined;
    }
    return entry.value;
  }

  /**
   * Resolves what is not cached (in batches the service accepts) and returns every fresh entry
   * for the asked references, by pair key.
   */
  async resolve(references: ReferencePair[], resolver: Resolver): Promise<Map<string, ResolvedReference>> {
    const wanted = new Map<string, ReferencePair>();
    for (const reference of references) wanted.set(pairKey(reference), reference);
    const uncached = [...wanted.values()].filter((reference) => this.get(reference) === undefined);
    for (let start = 0; start < uncached.length; start += RESOLVE_BATCH) {
      const batch = uncached.slice(start, start + RESOLVE_BATCH);
      let resolved: ResolvedReference[] | null;
      try {
        resolved = await resolver(batch);
      } catch {
        resolved = null;
      }
      if (!resolved) continue;
      const storedAt = this.#now();
      const asked = new Set(batch.map(pairKey));
      for (const value of resolved) {
        const key = pairKey(value);
        // Only answers to what was asked are kept; anything else the reply carries is not ours.
        if (asked.has(key)) this.#entries.set(key, { value, storedAt });
      }
    }
    const found = new Map<string, ResolvedReference>();
    for (const [key, reference] of wanted) {
      const value = this.get(reference);
      if (value) found.set(key, value);
    }
    return found;
  }

  clear(): void {
    this.#entries.clear();
  }
}

const caches = new Map<string, ReferenceCache>();

/**
 * The page's cache for one project: references resolved by one list serve the next for five
 * minutes. Each project has its own, so a resolution made in one never answers for another.
 */
export function referenceCacheFor(organisationId: string, projectId: string): ReferenceCache {
  const key = `${organisationId}/${projectId}`;
  let cache = caches.get(key);
  if (!cache) {
    cache = new ReferenceCache();
    caches.set(key, cache);
  }
  return cache;
}
