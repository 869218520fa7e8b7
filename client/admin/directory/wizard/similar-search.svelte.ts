// The search for organisations like the one being created. It runs once typing has paused, only
// while the name is long enough to mean something, and the newest change always wins: a change
// cancels the search waiting or running.

import { searchOrganisations, type CallOptions, type Reply, type SimilarOrganisation } from '$admin/directory/shared/api';
import { cleanBusinessNumber } from '$foundation/creation/business-number';

export const SIMILAR_MIN_NAME = 3;
export const SIMILAR_DELAY_MS = 500;

export type SimilarSearchFn = (
  name: string,
  businessNumber: string | undefined,
  options: CallOptions
) => Promise<Reply<{ organisations?: SimilarOrganisation[] }>>;

export interface SimilarSearchOptions {
  search?: SimilarSearchFn;
  delay?: number;
}

export class SimilarOrganisationSearch {
  matches = $state.raw<SimilarOrganisation[]>([]);

  readonly #search: SimilarSearchFn;
  readonly #delay: number;
  #timer: ReturnType<typeof setTimeout> | undefined;
  #controller: AbortController | undefined;

  constructor(options: SimilarSearchOptions = {}) {
    this.#search = options.search ?? searchOrganisations;
    this.#delay = options.delay ?? SIMILAR_DELAY_MS;
  }

  /** The name or the business number changed. */
  input(name: string, businessNumber: string): void {
    this.cancel();
    const trimmed = name.trim();
    if ([...trimmed].length < SIMILAR_MIN_NAME) {
      this.matches = [];
      return;
    }
    const cleaned = cleanBusinessNumber(businessNumber);
    this.#timer = setTimeout(() => {
      this.#timer = undefined;
      void this.#run(trimmed, cleaned || undefined);
    }, this.#delay);
  }

  /** Drops the search waiting or running; matches already shown stay. */
  cancel(): void {
    clearTimeout(this.#timer);
    this.#timer = undefined;
    this.#controller?.abort();
    this.#controller = undefined;
  }

  reset(): void {
    this.cancel();
    this.matches = [];
  }

  async #run(name: string, businessNumber: string | undefined): Promise<void> {
    const controller = new AbortController();
    this.#controller = controller;
    try {
      const reply = await this.#search(name, businessNumber, { signal: controller.signal });
      if (this.#controller !== controller) return;
      const found = reply.ok && Array.isArray(reply.body?.organisations) ? reply.body.organisations : [];
      // A failed search must not stand in the way of creating the organisation: it finds nothing.
      if (!reply.ok) console.warn(`[directory] The similar-organisation search answered ${reply.status}`);
      this.matches = found.filter((organisation) => organisation && typeof organisation.id === 'string');
    } catch (error) {
      if (controller.signal.aborted) return;
      console.error('[directory] The similar-organisation search failed:', error);
      this.matches = [];
    } finally {
      if (this.#controller === controller) this.#controller = undefined;
    }
  }
}
