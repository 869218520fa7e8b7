// One-way ordered streams from the host to a page function, and host-side resources.

import { transformCallback, unregisterCallback } from './callbacks';
import { invoke } from './invoke';

export const CHANNEL_PREFIX = '__CHANNEL__:';

/** What the host sends for each step of a channel. */
export type ChannelFrame<T> = { index: number; message: T } | { index: number; end: true };

/**
 * The host may deliver frames out of order; the handler sees them strictly by index. The callback
 * is unregistered once the end marker's turn comes, so a channel lives only as long as its stream.
 */
export class Channel<T = unknown> {
  readonly id: number;
  #handler: (message: T) => void;
  #next = 0;
  #held = new Map<number, ChannelFrame<T>>();
  #closed = false;

  constructor(onmessage: (message: T) => void = () => {}) {
    this.#handler = onmessage;
    this.id = transformCallback<ChannelFrame<T>>((frame) => this.#receive(frame));
  }

  set onmessage(handler: (message: T) => void) {
    this.#handler = handler;
  }

  get closed(): boolean {
    return this.#closed;
  }

  #receive(frame: ChannelFrame<T>): void {
    if (this.#closed || !frame || typeof frame.index !== 'number' || frame.index < this.#next) return;
    this.#held.set(frame.index, frame);
    for (let ready = this.#held.get(this.#next); ready; ready = this.#held.get(this.#next)) {
      this.#held.delete(this.#next);
      if ('end' in ready) {
        this.#close();
        return;
      }
      this.#next += 1;
      this.#handler(ready.message);
    }
  }

  #close(): void {
    this.#closed = true;
    this.#held.clear();
    unregisterCallback(this.id);
  }

  /** How a channel travels inside command arguments. */
  toJSON(): string {
    return `${CHANNEL_PREFIX}${this.id}`;
  }
}

/** A host-side object the page knows by its `rid`. */
export class Resource {
  constructor(readonly rid: number) {}

  async close(): Promise<void> {
    await invoke('plugin:resources|close', { rid: this.rid });
  }
}
