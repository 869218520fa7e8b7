// The client renders only in the page: the desktop host and the local service both serve the
// same static build, and every page fetches its own data.
import { loadRootLayout, type RootLayoutData } from '$foundation/bootstrap/layout-data';
import type { LayoutLoad } from './$types';

export const ssr = false;
export const prerender = false;

export const load: LayoutLoad = async ({ depends }): Promise<RootLayoutData> => {
  try {
    return await loadRootLayout(depends);
  } catch (error) {
    console.error('[layout] The root layout could not load:', error);
    return { loadFailed: true };
  }
};
