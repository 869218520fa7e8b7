// The client renders only in the page: the desktop host and the local service both serve the
// same static build, and every page fetches its own data.
import { redirect } from '@sveltejs/kit';
import { signInRedirect } from '$foundation/auth/session-expiry';
import { loadRootLayout, type RootLayoutData } from '$foundation/bootstrap/layout-data';
import type { LayoutLoad } from './$types';

export const ssr = false;
export const prerender = false;

export const load: LayoutLoad = async ({ depends, url, untrack }): Promise<RootLayoutData> => {
  let data: RootLayoutData;
  try {
    data = await loadRootLayout(depends);
  } catch (error) {
    console.error('[layout] The root layout could not load:', error);
    return { loadFailed: true };
  }
  if (data.unauthenticated) {
    // Read without tracking: the layout's data must not reload on every navigation.
    const target = untrack(() => signInRedirect(url.pathname, url.search));
    if (target) redirect(307, target);
  }
  return data;
};
