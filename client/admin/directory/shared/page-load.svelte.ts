// A directory page's own load: each new load cancels the one still under way, a refusal (403 or
// 404) shows the no-access state, and a failed load keeps what the page had, with the failure
// left for the developers' console.

import { onDestroy } from 'svelte';
import { succeeded, type Reply } from '$foundation/api/reply';

export type PageStatus = 'loading' | 'ready' | 'denied';

export class PageLoad {
  status = $state<PageStatus>('loading');
  #controller: AbortController | undefined;
  readonly #subject: string;

  /**
   * `subject` names what is loaded in the console ("The people"). Create it while the page
   * initialises: a load still under way is cancelled when the page goes.
   */
  constructor(subject: string) {
    this.#subject = subject;
    onDestroy(() => this.#controller?.abort());
  }

  /**
   * Requests the page's data and hands a successful reply to `accept`. True when the page is
   * ready afterwards; false when the load was cancelled or refused.
   */
  async run<T>(
    request: (signal: AbortSignal) => Promise<Reply<T>>,
    accept: (body: NonNullable<Reply<T>['body']>, signal: AbortSignal) => void | Promise<void>
  ): Promise<boolean> {
    this.#controller?.abort();
    const current = new AbortController();
    this.#controller = current;
    try {
      const reply = await request(current.signal);
      if (current.signal.aborted) return false;
      if (reply.status === 403 || reply.status === 404) {
        this.status = 'denied';
        return false;
      }
      if (!succeeded(reply)) console.error(`[directory] ${this.#subject} could not be loaded (${reply.status})`, reply.body);
      else await accept(reply.body, current.signal);
    } catch (error) {
      if (current.signal.aborted) return false;
      console.error(`[directory] ${this.#subject} could not be loaded:`, error);
    }
    this.status = 'ready';
    return true;
  }
}
