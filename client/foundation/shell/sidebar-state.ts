// Whether the sidebar is expanded, kept in the `sidebar:state` cookie so it survives reloads.

export const SIDEBAR_COOKIE = 'sidebar:state';
const WEEK_SECONDS = 60 * 60 * 24 * 7;

/** Expanded unless the cookie says `false`. */
export function readSidebarExpanded(cookies: string): boolean {
  for (const part of cookies.split(';')) {
    const [name, ...value] = part.trim().split('=');
    if (name === SIDEBAR_COOKIE) return value.join('=') !== 'false';
  }
  return true;
}

export function sidebarCookie(expanded: boolean): string {
  return `${SIDEBAR_COOKIE}=${expanded}; path=/; max-age=${WEEK_SECONDS}; SameSite=Lax`;
}

export function loadSidebarExpanded(): boolean {
  try {
    return readSidebarExpanded(document.cookie);
  } catch {
    return true;
  }
}

export function saveSidebarExpanded(expanded: boolean): void {
  try {
    document.cookie = sidebarCookie(expanded);
  } catch {
    // A page without cookies keeps the state until it reloads.
  }
}
