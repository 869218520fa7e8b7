// How the sign-in page reads its address: which mode it opens in and where it returns to.

import { safeReturnPath } from '$foundation/platform/return-path';

export type SignInMode = 'login' | 'signup';

export interface SignInStart {
  mode: SignInMode;
  demo: boolean;
  returnTo: string;
}

export function signInStart(query: URLSearchParams): SignInStart {
  const requested = query.get('mode');
  const demo = requested === 'demo';
  const mode: SignInMode = requested === 'signup' || demo ? 'signup' : 'login';
  const returnTo = demo ? '/demo' : safeReturnPath(query.get('returnTo') || '/');
  return { mode, demo, returnTo };
}

export function heading(mode: SignInMode, demo: boolean): string {
  if (demo) return mode === 'login' ? 'Log in to start your demo' : 'Create your demo account';
  return mode === 'login' ? 'Log in to your account' : 'Create an account';
}
