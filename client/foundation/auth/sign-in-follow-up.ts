// After an external sign-in the page loads again, marked by `fromOAuth` in its address or by the
// flag the token exchange left in session storage. The marks go at once, then the linked external
// accounts are remembered for the next sign-in. Nothing here may disturb the page.

import { PENDING_OAUTH_INFO_FETCH } from '$foundation/platform/oauth';
import { fetchOAuthInfo, succeeded } from './api';
import { rememberAccount } from './remembered-accounts';

export const FROM_OAUTH = 'fromOAuth';

function pendingFlag(): boolean {
  try {
    return sessionStorage.getItem(PENDING_OAUTH_INFO_FETCH) !== null;
  } catch {
    return false;
  }
}

function clearPendingFlag(): void {
  try {
    sessionStorage.removeItem(PENDING_OAUTH_INFO_FETCH);
  } catch {
    // Storage that cannot be read never held the flag.
  }
}

export function needsFollowUp(url: URL): boolean {
  return url.searchParams.has(FROM_OAUTH) || pendingFlag();
}

/** The same address without the `fromOAuth` mark, or null when it has none. */
export function withoutMark(url: URL): URL | null {
  if (!url.searchParams.has(FROM_OAUTH)) return null;
  const clean = new URL(url);
  clean.searchParams.delete(FROM_OAUTH);
  return clean;
}

export async function followUpExternalSignIn(url: URL, replaceAddress: (url: URL) => void, now = Date.now()): Promise<void> {
  const clean = withoutMark(url);
  if (clean) replaceAddress(clean);
  clearPendingFlag();
  try {
    const reply = await fetchOAuthInfo();
    if (!succeeded(reply)) {
      console.warn(`[auth] External account details unavailable (${reply.status})`);
      return;
    }
    for (const provider of ['google', 'microsoft'] as const) {
      const account = reply.body[provider];
      if (account?.email) rememberAccount(provider, account, now);
    }
  } catch (error) {
    console.error('[auth] External account details failed:', error);
  }
}
