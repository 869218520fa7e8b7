// When the service says a page's session is gone, the user signs in again and comes back to the
// same page. Pages reachable without a session keep their place.

const OPEN_PREFIXES = ['/auth', '/public', '/add-org', '/onboarding', '/dev/'];

/** The sign-in address for an unauthorised page, or null when the page may stay. */
export function signInRedirect(pathname: string, search = ''): string | null {
  if (OPEN_PREFIXES.some((prefix) => pathname.startsWith(prefix))) return null;
  return `/auth?returnTo=${encodeURIComponent(pathname + search)}`;
}
