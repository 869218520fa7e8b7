// A settings page's own load: a new load cancels the one under way, a refusal (403 or 404) shows
// the no-access state, and a failed load keeps what the page had (the first one shows its failure).

import { onDestroy } from 'svelte';
import { succeeded, type Reply } from '$foundation/api/reply';

export type LoadStatus = 'loading' | 'ready' | 'denied' | 'failed';

export class SettingsLoad {
  status = $state<LoadStatus>('loading');
  #controller: AbortController | undefined;
  readonly #subject: string;

  /** Create while the page initialises: a load still under way is cancelled when the page goes. */
  constructor(subject: string) {
    this.#subject = subject;
    onDestroy(() => this.#controller?.abort());
  }

  async run<T>(request: (signal: AbortSignal) => Promise<Reply<T>>, accept: (body: NonNullable<Reply<T>['body']>) => void): Promise<void> {
    this.#controller?.abort();
    const current = new AbortController();
    this.#controller = current;
    try {
      const reply = await request(current.signal);
      if (current.signal.aborted) return;
      if (reply.status === 403 || reply.status === 404) {
        this.status = 'denied';
        return;
      }
      if (succeeded(reply)) {
        accept(reply.body);
        this.status = 'ready';
        return;
      }
      console.error(`[settings] ${this.#subject} could not be loaded (${reply.status})`, reply.body);
    } catch (error) {
      if (current.signal.aborted) return;
      console.error(`[settings] ${this.#subject} could not be loaded:`, error);
    }
    if (this.status === 'loading') this.status = 'failed';
  }

  /** On a project page (`projectId` set) the project's settings, else the organisation's. */
  async runFor<P, O>(projectId: string | null | undefined, project: LoadStep<[projectId: string], P>, organisation: LoadStep<[], O>): Promise<void> {
    if (projectId) {
      const id = projectId;
      await this.run((signal) => project.request(id, signal), project.accept);
      return;
    }
    await this.run((signal) => organisation.request(signal), organisation.accept);
  }
}

/** One way to load a page's settings: the request, and what the page takes from the reply. */
export interface LoadStep<A extends unknown[], T> {
  request: (...args: [...A, AbortSignal]) => Promise<Reply<T>>;
  accept: (body: NonNullable<Reply<T>['body']>) => void;
}

/** A list from a reply, or an empty one when the field is missing or not a list. */
export function listOf<T>(value: unknown): T[] {
  return Array.isArray(value) ? (value as T[]) : [];
}
