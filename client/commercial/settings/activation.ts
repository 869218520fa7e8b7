// Switching many organisation entries on or off for a project: one request per entry not yet in
// the wanted state, all sent at once. The caller reloads the service's state afterwards, so after a
// partial failure the page shows what the service holds, not what it hoped for.

export interface Switchable {
  id: string;
  isActive?: boolean;
}

export interface BulkActivation {
  /** Requests sent. */
  sent: number;
  /** Requests that were refused or did not arrive. */
  failed: number;
}

/** The entries a bulk switch has to change. */
export function entriesToSwitch<T extends Switchable>(entries: readonly T[], active: boolean): T[] {
  return entries.filter((entry) => (entry.isActive === true) !== active);
}

/**
 * Sends `send(entry, active)` for every entry not yet `active`, all at once, and counts the
 * failures: a false result, or a rejection.
 */
export async function setAllActive<T extends Switchable>(
  entries: readonly T[],
  active: boolean,
  send: (entry: T, active: boolean) => Promise<boolean>
): Promise<BulkActivation> {
  const pending = entriesToSwitch(entries, active);
  const results = await Promise.allSettled(pending.map((entry) => send(entry, active)));
  const failed = results.filter((result) => result.status === 'rejected' || result.value !== true).length;
  return { sent: pending.length, failed };
}

export interface ActivationWords {
  /** "cost type" */
  singular: string;
  /** "cost types" */
  plural: string;
  /** "for project" or "for this project" */
  scope: string;
}

const capitalised = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

/** What one switch reports when it went through. */
export function switchedText(words: ActivationWords, active: boolean): string {
  return `${capitalised(words.singular)} ${active ? 'activated' : 'deactivated'} ${words.scope}`;
}

export const SWITCH_FAILED = 'Failed to update activation';

/** What a bulk switch reports: the failures counted, else that all are now in the state. */
export function bulkText(words: ActivationWords, active: boolean, outcome: BulkActivation): { ok: boolean; text: string } {
  const verb = active ? 'activate' : 'deactivate';
  if (outcome.failed > 0) {
    return { ok: false, text: `Failed to ${verb} ${outcome.failed} ${outcome.failed === 1 ? words.singular : words.plural}` };
  }
  return { ok: true, text: `All ${words.plural} ${active ? 'activated' : 'deactivated'} ${words.scope}` };
}
