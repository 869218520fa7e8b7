// What the user reads after a service call: the error-text rule and the toasts, in one place.

import { toast } from 'svelte-sonner';

export interface ToastOptions {
  /** A toast given the id of one already showing replaces it. */
  id?: string | number;
  description?: string;
  duration?: number;
}

export const showSuccess = (text: string, options: ToastOptions = {}) => toast.success(text, options);
export const showError = (text: string, options: ToastOptions = {}) => toast.error(text, options);
export const showInfo = (text: string, options: ToastOptions = {}) => toast.info(text, options);
/** A toast that stays while work runs; give its id to the outcome's toast to replace it. */
export const showLoading = (text: string, options: ToastOptions = {}) => toast.loading(text, options);
export const dismissToast = (id?: string | number) => toast.dismiss(id);

function text(value: unknown): string | undefined {
  return typeof value === 'string' && value.trim() ? value : undefined;
}

/**
 * The words for a failed call: the body's `message`, else its `error`, else the operation's own
 * fixed text. Some operations put `error` first.
 */
export function errorText(body: unknown, fallback: string, prefer: 'message' | 'error' = 'message'): string {
  if (!body || typeof body !== 'object') return fallback;
  const { message, error } = body as { message?: unknown; error?: unknown };
  const order = prefer === 'message' ? [message, error] : [error, message];
  return text(order[0]) ?? text(order[1]) ?? fallback;
}

/** The text of something thrown: an Error's message, a host's error string, else the fallback. */
export function thrownText(error: unknown, fallback: string): string {
  if (error instanceof Error) return text(error.message) ?? fallback;
  return text(error) ?? fallback;
}

/** Reads a failed response's body (when it is JSON) and shows the error toast for it. */
export async function showResponseError(response: Response, fallback: string, options: ToastOptions = {}): Promise<string> {
  let body: unknown;
  try {
    body = await response.json();
  } catch {
    body = undefined;
  }
  const message = errorText(body, fallback);
  showError(message, options);
  return message;
}
