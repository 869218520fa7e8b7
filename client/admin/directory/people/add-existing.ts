// Adding people who already have accounts to the project: what the service's answer means.

import { errorText } from '$foundation/api/messages';
import type { Reply } from '../shared/api';

export const ADD_TEXTS = {
  addedOne: 'User added to project successfully',
  addedMany: 'Users added to project successfully',
  failed: 'Failed to add user(s) to project',
  /** Said only when an "info" answer brings no words of its own. */
  nothingAdded: 'No one was added to the project'
} as const;

export type AddOutcome = { kind: 'success' | 'info' | 'error'; text: string };

/** "success" adds them (the rows are marked), "info" is news without a change, the rest failed. */
export function addOutcome(reply: Reply<{ type?: unknown }>, count: number): AddOutcome {
  const type = reply.body?.type;
  if (reply.ok && type === 'success') return { kind: 'success', text: count === 1 ? ADD_TEXTS.addedOne : ADD_TEXTS.addedMany };
  if (reply.ok && type === 'info') return { kind: 'info', text: errorText(reply.body, ADD_TEXTS.nothingAdded) };
  return { kind: 'error', text: errorText(reply.body, ADD_TEXTS.failed) };
}
