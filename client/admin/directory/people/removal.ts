// Taking people off the project: one request per person, all at once. The outcome lists who went
// and who did not, so the page can say so and then show the list as the service now has it.

import { removeUserFromProject, type Reply } from '../shared/api';

export const REMOVAL_TEXTS = {
  failed: 'Failed to delete users',
  removedOne: 'User removed from project',
  removedMany: 'Users removed from project'
} as const;

export interface RemovalOutcome {
  removed: string[];
  failed: string[];
}

type Remove = (projectId: string, userId: string) => Promise<Reply<unknown>>;

/** A delete went through when the service accepted it and did not say otherwise. */
const accepted = (reply: Reply<unknown>) => reply.ok && reply.body?.success !== false;

export async function removePeople(projectId: string, userIds: readonly string[], remove: Remove = removeUserFromProject): Promise<RemovalOutcome> {
  const settled = await Promise.allSettled(userIds.map((userId) => remove(projectId, userId)));
  const outcome: RemovalOutcome = { removed: [], failed: [] };
  settled.forEach((result, index) => {
    const ok = result.status === 'fulfilled' && accepted(result.value);
    if (!ok && result.status === 'rejected') console.error('[directory] Removing a person failed:', result.reason);
    (ok ? outcome.removed : outcome.failed).push(userIds[index]);
  });
  return outcome;
}

/** The toast after a removal: an error when any request failed, else how many went. */
export function removalMessage(outcome: RemovalOutcome): { kind: 'success' | 'error'; text: string } {
  if (outcome.failed.length > 0) return { kind: 'error', text: REMOVAL_TEXTS.failed };
  return { kind: 'success', text: outcome.removed.length === 1 ? REMOVAL_TEXTS.removedOne : REMOVAL_TEXTS.removedMany };
}
