// The pages on which a sign-in or an accounting connection ends in a browser hand the result to
// the app through a link on the app's own scheme. The return path comes from the address bar, so
// it is made safe before it goes anywhere.

import { safeReturnPath } from '$foundation/platform/return-path';

export const DESKTOP_OAUTH_CALLBACK = 'ostrel://oauth-callback';
export const MOBILE_OAUTH_CALLBACK = 'com.ostrel.app://oauth-callback';
export const MOBILE_ACCOUNTING_CALLBACK = 'com.ostrel.app://accounting-callback';

export type CallbackPlatform = 'desktop' | 'mobile';

export interface NativeCallback {
  link: string;
  returnTo: string;
}

/** The app link for a finished external sign-in; the platform defaults to mobile. */
export function nativeCallback(query: URLSearchParams): NativeCallback {
  const returnTo = safeReturnPath(query.get('returnTo') ?? '');
  const platform: CallbackPlatform = query.get('platform') === 'desktop' ? 'desktop' : 'mobile';
  const base = platform === 'desktop' ? DESKTOP_OAUTH_CALLBACK : MOBILE_OAUTH_CALLBACK;
  // The token is URL-safe already; encoding it keeps a damaged one from adding parameters.
  const token = encodeURIComponent(query.get('token') ?? '');
  return { link: `${base}?token=${token}&returnTo=${encodeURIComponent(returnTo)}`, returnTo };
}

export interface AccountingCallback {
  success: boolean;
  provider: string;
  error: string;
  link: string;
  /** Where "Continue in browser" goes, with the outcome in its query. */
  browserPath: string;
}

function withQuery(path: string, name: string, value: string): string {
  const hashAt = path.indexOf('#');
  const base = hashAt < 0 ? path : path.slice(0, hashAt);
  const hash = hashAt < 0 ? '' : path.slice(hashAt);
  const separator = base.includes('?') ? '&' : '?';
  return `${base}${separator}${name}=${encodeURIComponent(value)}${hash}`;
}

export function accountingCallback(query: URLSearchParams): AccountingCallback {
  const success = query.get('success') === 'true';
  const provider = query.get('provider') ?? '';
  const error = query.get('error') ?? '';
  const returnTo = safeReturnPath(query.get('returnTo') ?? '');
  const encodedReturn = encodeURIComponent(returnTo);
  const link = success
    ? `${MOBILE_ACCOUNTING_CALLBACK}?success=true&provider=${encodeURIComponent(provider)}&returnTo=${encodedReturn}`
    : `${MOBILE_ACCOUNTING_CALLBACK}?success=false&error=${encodeURIComponent(error)}&returnTo=${encodedReturn}`;
  const browserPath = success ? withQuery(returnTo, 'accountingConnected', provider) : withQuery(returnTo, 'accountingError', error);
  return { success, provider, error, link, browserPath };
}
