// The switches of a project's list of organisation entries: one entry at a time (each switch
// waits while its request is under way) or all at once (every switch waits). After a change the
// page reloads, so the switches show what the service holds, also after a partial failure.

import { showError, showSuccess } from '$foundation/api/messages';
import { bulkText, setAllActive, switchedText, SWITCH_FAILED, type ActivationWords, type Switchable } from './activation';
import { succeeded, type WriteReply } from './api';
import { written } from './write-outcome';

export type SendSwitch = (id: string, active: boolean) => Promise<WriteReply>;

export class Switching {
  /** The entries whose switch is under way. */
  pending = $state<ReadonlySet<string>>(new Set());
  /** Whether a switch of all entries is under way. */
  bulkBusy = $state(false);
  readonly #tag: string;

  /** `tag` marks what is logged. */
  constructor(tag: string) {
    this.#tag = tag;
  }

  /** Whether the entry's switch waits. */
  waits(id: string): boolean {
    return this.bulkBusy || this.pending.has(id);
  }

  async one(id: string, active: boolean, words: ActivationWords, send: SendSwitch, onChanged: () => void | Promise<void>) {
    if (this.pending.has(id)) return;
    this.pending = new Set([...this.pending, id]);
    try {
      if (await written(() => send(id, active), SWITCH_FAILED, this.#tag)) {
        showSuccess(switchedText(words, active));
        await onChanged();
      }
    } finally {
      const left = new Set(this.pending);
      left.delete(id);
      this.pending = left;
    }
  }

  async all(entries: readonly Switchable[], active: boolean, words: ActivationWords, send: SendSwitch, onChanged: () => void | Promise<void>) {
    if (this.bulkBusy) return;
    this.bulkBusy = true;
    try {
      const result = await setAllActive(entries, active, async (entry, state) => {
        try {
          return succeeded(await send(entry.id, state));
        } catch (error) {
          console.error(`[${this.#tag}] A switch did not go through:`, error);
          return false;
        }
      });
      const said = bulkText(words, active, result);
      if (said.ok) showSuccess(said.text);
      else showError(said.text);
      // After a partial failure the service's state is what counts, not the state hoped for.
      await onChanged();
    } finally {
      this.bulkBusy = false;
    }
  }
}
