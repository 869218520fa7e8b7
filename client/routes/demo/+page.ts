import { redirect } from '@sveltejs/kit';
import { isNative } from '$foundation/platform/platform';
import type { PageLoad } from './$types';

// The sample project is set up from the browser; the apps go straight to their dashboard.
export const load: PageLoad = () => {
  if (isNative()) redirect(307, '/dashboard');
};
