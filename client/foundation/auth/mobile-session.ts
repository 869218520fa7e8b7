// The mobile shell keeps a device token in its preference store so that a session outlives the
// web view's cookies. Every step here runs only in the shell; the desktop and browser builds never
// keep a token.

import {
  closeInAppBrowser,
  getPreference,
  MOBILE_SCHEME,
  onAppUrlOpen,
  openInAppBrowser,
  removePreference,
  setPreference
} from '$foundation/platform/mobile';
import { loadPage } from '$foundation/platform/navigation';
import { PENDING_OAUTH_INFO_FETCH } from '$foundation/platform/oauth';
import { getServiceOrigin } from '$foundation/platform/origin';
import { isMobile } from '$foundation/platform/platform';
import { safeReturnPath } from '$foundation/platform/return-path';
import { exchangeToken, requestDeviceToken, restoreSessionWith, succeeded } from './api';
import { landingPath } from './landing';

export const DEVICE_TOKEN_KEY = 'device_token';
export const SESSION_RESTORE_ATTEMPTED = 'sessionRestoreAttempted';
const SIGN_IN_WAIT_MS = 5 * 60_000;

const log = (what: string) => (error: unknown) => console.error(`[auth] ${what}:`, error);

/** After a sign-in in the shell: a token the shell can restore the session with later. */
export async function storeDeviceToken(): Promise<void> {
  if (!isMobile()) return;
  try {
    const reply = await requestDeviceToken();
    if (succeeded(reply) && reply.body.deviceToken) await setPreference(DEVICE_TOKEN_KEY, reply.body.deviceToken);
  } catch (error) {
    log('Device token')(error);
  }
}

export async function clearDeviceToken(): Promise<void> {
  if (!isMobile()) return;
  await removePreference(DEVICE_TOKEN_KEY).catch(log('Clearing the device token'));
}

function isAuthPath(pathname: string): boolean {
  return pathname === '/auth' || pathname.startsWith('/auth/') || pathname === '/login' || pathname === '/register';
}

/** Once per page session, at start-up in the shell: bring back the session the device had. */
export async function restoreSession(signedIn: boolean): Promise<void> {
  if (!isMobile() || sessionStorage.getItem(SESSION_RESTORE_ATTEMPTED) === 'true') return;
  const onAuthPath = isAuthPath(location.pathname);
  if (signedIn) {
    if (onAuthPath) loadPage('/dashboard');
    return;
  }
  sessionStorage.setItem(SESSION_RESTORE_ATTEMPTED, 'true');
  try {
    const deviceToken = await getPreference(DEVICE_TOKEN_KEY);
    const reply = deviceToken ? await restoreSessionWith(deviceToken) : null;
    if (reply && succeeded(reply)) {
      if (reply.body.newDeviceToken) await setPreference(DEVICE_TOKEN_KEY, reply.body.newDeviceToken);
      if (onAuthPath) loadPage('/dashboard');
      else location.reload();
      return;
    }
  } catch (error) {
    log('Session restore')(error);
  }
  await clearDeviceToken();
  if (!onAuthPath) loadPage('/auth');
}

function isSignInReturn(url: string): boolean {
  return url.startsWith(`${MOBILE_SCHEME}//oauth-callback`) || url.includes('/auth/native-callback');
}

/** External sign-in inside the shell: the provider's page opens in the in-app browser. */
export async function signInInAppBrowser(provider: string, returnTo: string, browserUrl: string): Promise<void> {
  const url = `${getServiceOrigin()}/auth/${encodeURIComponent(provider)}?returnTo=${encodeURIComponent(returnTo)}&native=1`;
  let finished = false;
  let stop: (() => void) | undefined;
  const stopListening = () => {
    finished = true;
    stop?.();
  };
  stop = await onAppUrlOpen((opened) => {
    if (finished || !isSignInReturn(opened)) return;
    stopListening();
    void closeInAppBrowser().catch(log('Closing the in-app browser'));
    void finishInAppSignIn(opened);
  });
  if (finished) stop();
  setTimeout(stopListening, SIGN_IN_WAIT_MS);
  try {
    await openInAppBrowser(url);
  } catch (error) {
    log('In-app browser')(error);
    stopListening();
    loadPage(browserUrl);
  }
}

async function finishInAppSignIn(link: string): Promise<void> {
  try {
    const query = new URL(link.replace(MOBILE_SCHEME + '//', 'https://app/')).searchParams;
    const token = query.get('token');
    const callbackReturnTo = safeReturnPath(query.get('returnTo') ?? '/');
    if (!token) {
      loadPage('/auth?error=missing_token');
      return;
    }
    const reply = await exchangeToken(token);
    if (!succeeded(reply)) {
      loadPage('/auth?error=token_exchange_failed');
      return;
    }
    await storeDeviceToken();
    sessionStorage.setItem(PENDING_OAUTH_INFO_FETCH, '1');
    const returnTo = reply.body.returnTo ? safeReturnPath(reply.body.returnTo, callbackReturnTo) : callbackReturnTo;
    setTimeout(() => loadPage(landingPath(returnTo, true)), 50);
  } catch (error) {
    log('In-app sign-in')(error);
    loadPage('/auth?error=callback_error');
  }
}
