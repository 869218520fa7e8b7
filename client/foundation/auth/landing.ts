// Where a successful sign-in lands. The app has no public home page, so on the desktop and in the
// mobile shell the site root means the dashboard.

import { isNative } from '$foundation/platform/platform';

export function landingPath(redirectTo: string, native: boolean = isNative()): string {
  return native && redirectTo === '/' ? '/dashboard' : redirectTo;
}
