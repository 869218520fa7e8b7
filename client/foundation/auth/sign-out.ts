// Signing out is the same everywhere it is offered. The browser build visits the service's own
// sign-out page, which clears the cookie with a full navigation; the native builds end the
// session through the API (their cookies live outside the web view) and start over at sign-in.

import { loadPage } from '$foundation/platform/navigation';
import { getPlatform, type Platform } from '$foundation/platform/platform';
import { postSignOut } from './api';
import { clearDeviceToken } from './mobile-session';

export interface SignOutSteps {
  clearDeviceToken: () => Promise<void>;
  postSignOut: () => Promise<unknown>;
  navigate: (path: string) => void;
}

const defaultSteps: SignOutSteps = { clearDeviceToken, postSignOut, navigate: loadPage };

export async function signOut(platform: Platform = getPlatform(), steps: SignOutSteps = defaultSteps): Promise<void> {
  if (platform === 'web') {
    steps.navigate('/auth/signout');
    return;
  }
  if (platform === 'mobile') await steps.clearDeviceToken().catch(() => {});
  try {
    await steps.postSignOut();
  } catch (error) {
    console.error('[auth] Sign-out request failed:', error);
  }
  steps.navigate('/auth');
}
