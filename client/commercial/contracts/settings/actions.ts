// Sending one settings action and telling the user how it went. A partner organisation is told it
// may not and nothing is sent; an archived project sends nothing.

import { errorText, showError, showSuccess } from '$foundation/api/messages';
import { postSettings, succeeded, type ContractIds } from './api';
import { mayAct, type HostOnlyObject } from './logic';

export interface SettingsActor extends ContractIds {
  isHost: boolean;
  archived: boolean;
}

export interface ActionTexts {
  success: string;
  /** Shown when the service gives no words of its own, or the request did not arrive. */
  failure: string;
}

/** What each action says when the service gives no words of its own. */
export const FAILURE_TEXTS = {
  details: 'Failed to update contract details',
  dates: 'Failed to update contract dates',
  retention: 'Failed to update retention configuration',
  flags: 'Failed to update contract settings',
  policy: 'Failed to update access policy',
  addContact: 'Failed to add contact',
  removeContact: 'Failed to remove contact',
  addCompliance: 'Failed to add compliance requirement',
  removeCompliance: 'Failed to remove compliance requirement',
  template: 'Failed to update workflow template',
  delete: 'Failed to delete contract',
  users: 'Failed to load users'
} as const;

/** Sends the action; true when the service took it. */
export async function runAction(
  actor: SettingsActor,
  object: HostOnlyObject,
  body: { action: string } & Record<string, unknown>,
  texts: ActionTexts
): Promise<boolean> {
  const permitted = mayAct(actor, object);
  if (!permitted.allowed) {
    if (permitted.refusal) showError(permitted.refusal);
    return false;
  }
  try {
    const reply = await postSettings(actor, body);
    if (succeeded(reply)) {
      showSuccess(texts.success);
      return true;
    }
    showError(errorText(reply.body, texts.failure), reply.body?.details ? { description: reply.body.details } : {});
  } catch (error) {
    console.error(`[contract-settings] ${body.action} failed:`, error);
    showError(texts.failure);
  }
  return false;
}
