// The forgot-password request: when it may be sent, and what a failure says.

import { errorText } from '$foundation/api/messages';
import { requestPasswordReset, succeeded } from './api';
import { normaliseEmail } from './forms';

export const RESET_REQUEST_FAILED = 'Failed to send reset password email';

/** The send button waits for something that looks like an address. */
export function canRequestReset(text: string): boolean {
  const trimmed = text.trim();
  return trimmed !== '' && trimmed.includes('@');
}

/** Resolves when the mail is on its way; rejects with the words to show otherwise. */
export async function sendResetRequest(email: string): Promise<void> {
  const reply = await requestPasswordReset(normaliseEmail(email));
  if (!succeeded(reply)) throw new Error(errorText(reply.body, RESET_REQUEST_FAILED, 'error'));
}
