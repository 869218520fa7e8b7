// What a tab is called when the page gives no better name: the most specific part of its route
// that reads as a word.

export const DEFAULT_TAB_ROUTE = '/dashboard';
export const NEW_TAB_TITLE = 'New Tab';
/** The document title every page starts with; it says nothing about the page. */
export const APP_TITLE = 'Ostrel';

export const ROUTE_LABELS: Readonly<Record<string, string>> = {
  dashboard: 'Dashboard',
  settings: 'Settings',
  profile: 'Profile',
  documents: 'Documents',
  contracts: 'Contracts',
  mail: 'Mail',
  procurement: 'Procurement',
  directory: 'Directory',
  meetings: 'Meetings',
  tasks: 'Tasks',
  reports: 'Reports',
  tools: 'Tools',
  auth: 'Sign In',
  onboarding: 'Onboarding',
  budget: 'Budget',
  workflows: 'Workflows',
  create: 'Create',
  quality: 'Quality & Safety'
};

// Identifiers (record ids, 36-character UUIDs) are this long or longer; words are shorter.
const MAX_WORD_LENGTH = 15;

function decoded(part: string): string {
  try {
    return decodeURIComponent(part);
  } catch {
    return part;
  }
}

function titleCase(part: string): string {
  return part
    .replaceAll('-', ' ')
    .split(' ')
    .map((word) => word.charAt(0).toUpperCase() + word.slice(1))
    .join(' ');
}

/**
 * The title of a route. The query and fragment play no part: `/contracts?tab=claims` is the
 * contracts page, and a query glued to the last segment would hide it from the table.
 */
export function deriveTabTitle(route: string): string {
  const path = route.split(/[?#]/, 1)[0] ?? '';
  const parts = path.split('/').filter(Boolean).map(decoded);
  for (let i = parts.length - 1; i >= 0; i -= 1) {
    // Own keys only: a segment such as `constructor` must not find Object's prototype.
    if (Object.hasOwn(ROUTE_LABELS, parts[i])) return ROUTE_LABELS[parts[i]];
  }
  for (let i = parts.length - 1; i >= 0; i -= 1) {
    if (parts[i].length < MAX_WORD_LENGTH) return titleCase(parts[i]);
  }
  return NEW_TAB_TITLE;
}

/** The page's own title when it names the page, else the route's. */
export function tabTitleFor(route: string, pageTitle: string | undefined): string {
  const title = pageTitle?.trim();
  return title && title !== APP_TITLE ? title : deriveTabTitle(route);
}
