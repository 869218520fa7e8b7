// The desktop half of external sign-in: the provider opens in the system browser, which hands
// the result back through an `ostrel://oauth-callback` deep link carrying a one-time token.

import { apiFetch } from '$foundation/api/fetch';
import { openExternal } from './host-services';
import { loadPage } from './navigation';
import { getServiceOrigin } from './origin';
import { safeReturnPath } from './return-path';

export const PENDING_OAUTH_INFO_FETCH = 'pending_oauth_info_fetch';

export async function handleOAuthDesktop(provider: string, returnTo: string): Promise<void> {
  const url =
    `${getServiceOrigin()}/auth/${encodeURIComponent(provider)}` +
    `?returnTo=${encodeURIComponent(returnTo)}&native=1&platform=desktop`;
  try {
    await openExternal(url);
  } catch (error) {
    console.error('[oauth] Could not open the sign-in page in the browser:', error);
    loadPage('/auth?error=desktop_oauth_failed');
  }
}

function landingPath(returnTo: string): string {
  return returnTo === '/' ? '/dashboard' : returnTo;
}

export async function handleDesktopOAuthCallback(link: string): Promise<void> {
  try {
    const query = new URL(link).searchParams;
    const token = query.get('token');
    const callbackReturnTo = safeReturnPath(query.get('returnTo') ?? '/dashboard', '/dashboard');
    if (!token) {
      loadPage('/auth?error=missing_token');
      return;
    }
    const response = await apiFetch('/api/auth/exchange-token', {
      method: 'POST',
      body: JSON.stringify({ token })
    });
    const reply = (await response.json()) as { success?: unknown; returnTo?: unknown };
    if (reply?.success !== true) {
      loadPage('/auth?error=token_exchange_failed');
      return;
    }
    sessionStorage.setItem(PENDING_OAUTH_INFO_FETCH, '1');
    const returnTo = reply.returnTo ? safeReturnPath(reply.returnTo, callbackReturnTo) : callbackReturnTo;
    loadPage(landingPath(returnTo));
  } catch (error) {
    console.error('[oauth] Desktop sign-in callback failed:', error);
    loadPage('/auth?error=callback_error');
  }
}
