// Starting a sign-in with an external provider. Each setting returns differently: the desktop
// through the system browser and a deep link, the mobile shell through its in-app browser, the
// browser build by visiting the service's provider page itself.

import { loadPage } from '$foundation/platform/navigation';
import { getPlatform, type Platform } from '$foundation/platform/platform';
import type { Provider } from './remembered-accounts';

export type ProviderFlow = 'system-browser' | 'in-app-browser' | 'same-page';

export function providerFlow(platform: Platform): ProviderFlow {
  if (platform === 'desktop') return 'system-browser';
  if (platform === 'mobile') return 'in-app-browser';
  return 'same-page';
}

/** The service's provider page as the browser build visits it. */
export function providerPageUrl(provider: Provider, returnTo: string, loginHint?: string): string {
  const query = new URLSearchParams({ returnTo });
  if (loginHint) query.set('loginHint', loginHint);
  return `/auth/${provider}?${query}`;
}

export interface ProviderFlowSteps {
  desktop: (provider: Provider, returnTo: string) => Promise<void>;
  mobile: (provider: Provider, returnTo: string, browserUrl: string) => Promise<void>;
  navigate: (url: string) => void;
}

const defaultSteps: ProviderFlowSteps = {
  async desktop(provider, returnTo) {
    const { handleOAuthDesktop } = await import('$foundation/platform/oauth');
    await handleOAuthDesktop(provider, returnTo);
  },
  async mobile(provider, returnTo, browserUrl) {
    const { signInInAppBrowser } = await import('./mobile-session');
    await signInInAppBrowser(provider, returnTo, browserUrl);
  },
  navigate: loadPage
};

/** Starts the flow; rejects when it could not start, so the button can leave its busy state. */
export async function startProviderSignIn(
  provider: Provider,
  returnTo: string,
  loginHint?: string,
  platform: Platform = getPlatform(),
  steps: ProviderFlowSteps = defaultSteps
): Promise<void> {
  const browserUrl = providerPageUrl(provider, returnTo, loginHint);
  switch (providerFlow(platform)) {
    case 'system-browser':
      return steps.desktop(provider, returnTo);
    case 'in-app-browser':
      return steps.mobile(provider, returnTo, browserUrl);
    case 'same-page':
      steps.navigate(browserUrl);
  }
}
