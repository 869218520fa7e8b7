// Whether a page sits inside the application shell (sidebar and header). Sign-in, first-run and
// public pages, viewers and anything asked for full screen stand alone.

export interface ShellContext {
  pathname: string;
  search: URLSearchParams;
  /** The signed-in user's `verified`, or undefined without a user. */
  verified: boolean | undefined;
  isErrorPage: boolean;
}

const BARE_PREFIXES = ['/public/', '/auth/', '/onboarding', '/demo'];

export function showsShell({ pathname, search, verified, isErrorPage }: ShellContext): boolean {
  if (verified !== true || isErrorPage) return false;
  if (pathname === '/auth' || BARE_PREFIXES.some((prefix) => pathname.startsWith(prefix))) return false;
  if (pathname.includes('/view')) return false;
  if (pathname.startsWith('/add-org') && search.has('inline')) return false;
  // Public project pages: /{organisationId}-p/{projectId}/...
  if (/^\/[^/]+-p(\/|$)/.test(pathname)) return false;
  return !search.has('fullscreen');
}
