// What the creation page makes of the service's answers: the settings set-up, the contacts of the
// chosen organisation (only the answer for the organisation still chosen counts) and the
// creation itself.

import { succeeded, type Reply } from '$foundation/api/reply';
import { errorText } from '$foundation/api/messages';
import type { CreateReply, OrganisationUser } from '../types';

export const SETTINGS_CREATED = 'Contract settings created for this project';
export const SETTINGS_FAILED = 'Failed to create contract settings';
export const SETTINGS_ACTIVATED = 'Contract settings activated for this project';
export const ACTIVATION_FAILED = 'Failed to activate contract settings';
export const VALIDATION_FAILED = 'Validation failed. Please check your input.';
export const CREATE_FAILED = 'Failed to create contract. Please try again.';
export const USERS_FAILED = 'Failed to load users';

export type Outcome = { ok: true; message: string } | { ok: false; message: string };

/** Both defaults calls run at once; the set-up fails only when neither went through. */
export async function createDefaultSettings(calls: ReadonlyArray<() => Promise<Reply<unknown>>>): Promise<Outcome> {
  const results = await Promise.allSettled(calls.map((call) => call()));
  const anyWorked = results.some((result) => result.status === 'fulfilled' && succeeded(result.value));
  return anyWorked ? { ok: true, message: SETTINGS_CREATED } : { ok: false, message: SETTINGS_FAILED };
}

export async function activateSettings(call: () => Promise<Reply<{ message?: string }>>): Promise<Outcome> {
  try {
    const reply = await call();
    if (succeeded(reply)) return { ok: true, message: SETTINGS_ACTIVATED };
    return { ok: false, message: errorText(reply.body, ACTIVATION_FAILED) };
  } catch {
    return { ok: false, message: ACTIVATION_FAILED };
  }
}

export type CreateOutcome = { ok: true; redirectTo: string } | { ok: false; message: string };

/** Only an address inside this client is followed; anything else goes to the new contract's details. */
function landing(body: CreateReply, fallback: (contractId: string | undefined) => string): string {
  const target = body.redirectTo;
  if (typeof target === 'string' && target.startsWith('/') && !target.startsWith('//') && !target.startsWith('/\\')) return target;
  return fallback(typeof body.contractId === 'string' && body.contractId ? body.contractId : undefined);
}

/** A refusal shows the reply's `error`; a request that never got an answer, the fixed text. */
export async function submitContract(
  call: () => Promise<Reply<CreateReply>>,
  fallback: (contractId: string | undefined) => string
): Promise<CreateOutcome> {
  let reply: Reply<CreateReply>;
  try {
    reply = await call();
  } catch {
    return { ok: false, message: CREATE_FAILED };
  }
  if (succeeded(reply)) return { ok: true, redirectTo: landing(reply.body, fallback) };
  return { ok: false, message: errorText(reply.body, VALIDATION_FAILED, 'error') };
}

export type UsersAnswer = { kind: 'users'; users: OrganisationUser[] } | { kind: 'failed'; message: string } | { kind: 'stale' };

/**
 * The users of whichever organisation was chosen last. Choosing again cancels the request under
 * way, and an answer that still arrives for an earlier choice is reported as stale, never as users.
 */
export function createUsersSource(fetchUsers: (organisationId: string, signal: AbortSignal) => Promise<Reply<{ data: OrganisationUser[] }>>) {
  let current: AbortController | null = null;
  return {
    async load(organisationId: string): Promise<UsersAnswer> {
      current?.abort();
      const controller = new AbortController();
      current = controller;
      if (!organisationId) return { kind: 'users', users: [] };
      try {
        const reply = await fetchUsers(organisationId, controller.signal);
        if (controller !== current || controller.signal.aborted) return { kind: 'stale' };
        if (!succeeded(reply)) return { kind: 'failed', message: errorText(reply.body, USERS_FAILED) };
        return { kind: 'users', users: Array.isArray(reply.body.data) ? reply.body.data : [] };
      } catch {
        if (controller !== current || controller.signal.aborted) return { kind: 'stale' };
        return { kind: 'failed', message: USERS_FAILED };
      }
    },
    cancel() {
      current?.abort();
      current = null;
    }
  };
}
