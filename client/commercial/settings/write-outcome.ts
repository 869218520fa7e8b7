// One write of a settings list and what the user reads when it fails: the service's words, or
// `failed` when there are none or the request did not arrive.

import { errorText, showError } from '$foundation/api/messages';
import { succeeded, type WriteReply } from './api';

/** Sends `run`; true when the service took it, else shows and logs (under `[tag]`) the failure. */
export async function written(run: () => Promise<WriteReply>, failed: string, tag: string): Promise<boolean> {
  try {
    const reply = await run();
    if (succeeded(reply)) return true;
    showError(errorText(reply.body, failed));
  } catch (error) {
    console.error(`[${tag}] ${failed}:`, error);
    showError(failed);
  }
  return false;
}
