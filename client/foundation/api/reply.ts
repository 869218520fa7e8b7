// A service call's outcome as the feature modules hand it on: the status and the parsed body
// (null when it is not JSON), so the caller decides what the user reads.

import { apiFetch } from './fetch';

export interface Reply<T> {
  ok: boolean;
  status: number;
  body: (T & { success?: unknown; error?: unknown; message?: unknown }) | null;
}

/** True when the call went through and the service said so. */
export function succeeded<T>(reply: Reply<T>): reply is Reply<T> & { body: NonNullable<Reply<T>['body']> } {
  return reply.ok && reply.body?.success === true;
}

export async function readReply<T>(response: Response): Promise<Reply<T>> {
  let body: Reply<T>['body'] = null;
  try {
    body = (await response.json()) as Reply<T>['body'];
  } catch {
    body = null;
  }
  return { ok: response.ok, status: response.status, body };
}

/** One call through the request helper, read as a reply. */
export async function callService<T>(path: string, init: RequestInit = {}): Promise<Reply<T>> {
  return readReply<T>(await apiFetch(path, init));
}
