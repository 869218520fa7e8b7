import { redirect } from '@sveltejs/kit';
import { isMobile } from '$foundation/platform/platform';

// The app has no home page of its own: in the mobile shell the root is the dashboard.
export const load = () => {
  if (isMobile()) redirect(307, '/dashboard');
};
