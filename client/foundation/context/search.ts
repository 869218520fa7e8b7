// The sidebar search: when a text is sent, what is asked, and how results are ordered and linked.

import type { SearchResult, SearchResults } from './api';
import type { ContextType } from './context-type';

export const SEARCH_DELAY_MS = 300;
export const MIN_SEARCH_LENGTH = 2;

/** The text to send, or null when it is too short to search (which clears the results). */
export function searchText(text: string): string | null {
  const trimmed = text.trim();
  return trimmed.length >= MIN_SEARCH_LENGTH ? trimmed : null;
}

export const SEARCH_CATEGORIES = [
  'projects',
  'directory',
  'mail',
  'documents',
  'contracts',
  'procurement',
  'tenders',
  'inspections',
  'incidents',
  'observations',
  'meetings',
  'sds',
  'equipment',
  'permits',
  'submittals',
  'bookings',
  'method_statements',
  'inductions',
  'site_diary',
  'site_messages',
  'photos',
  'whiteboard',
  'program',
  'settings'
] as const;

const CATEGORY_LABELS: Record<string, string> = {
  projects: 'Projects',
  directory: 'Directory',
  mail: 'Mail',
  documents: 'Documents',
  contracts: 'Contracts',
  procurement: 'Procurement',
  tenders: 'Tenders',
  inspections: 'Inspections',
  incidents: 'Incidents',
  observations: 'Observations',
  meetings: 'Meetings',
  sds: 'Safety Data Sheets',
  equipment: 'Equipment',
  permits: 'Permits',
  submittals: 'Submittals',
  bookings: 'Bookings',
  method_statements: 'Method Statements',
  inductions: 'Inductions',
  site_diary: 'Site Diary',
  site_messages: 'Site Messages',
  photos: 'Photos',
  whiteboard: 'Whiteboard',
  program: 'Program',
  settings: 'Settings'
};

export function categoryLabel(category: string): string {
  if (Object.hasOwn(CATEGORY_LABELS, category)) return CATEGORY_LABELS[category];
  const words = category.replaceAll('_', ' ');
  return words.charAt(0).toUpperCase() + words.slice(1);
}

export interface ResultGroup {
  category: string;
  label: string;
  results: (SearchResult & { href: string })[];
}

/** A result's URL is relative to the context; absolute in-app paths only, never another origin. */
export function resultHref(base: string, url: string): string {
  const relative = url.startsWith('/') && !url.startsWith('//') ? url : `/${url.replace(/^\/+/, '')}`;
  return `${base}${relative}`;
}

/** Non-empty categories in the fixed order (unknown ones after, as sent), each result linked. */
export function groupResults(results: SearchResults | null | undefined, base: string): ResultGroup[] {
  if (!results) return [];
  const known: readonly string[] = SEARCH_CATEGORIES;
  const categories = Object.keys(results).filter((category) => Array.isArray(results[category]) && results[category].length > 0);
  const ordered = [
    ...known.filter((category) => categories.includes(category)),
    ...categories.filter((category) => !known.includes(category))
  ];
  return ordered.map((category) => ({
    category,
    label: categoryLabel(category),
    results: results[category].map((result) => ({ ...result, href: resultHref(base, result.url) }))
  }));
}

export type SearchMode = { kind: 'local' } | { kind: 'service'; organisationId: string; projectId?: string } | { kind: 'none' };

/**
 * Outside any organisation on settings pages the settings list is searched locally; elsewhere the
 * service searches the organisation in view (on the user's own pages, the active one).
 */
export function searchMode(
  context: ContextType,
  ids: { organisationId?: string; projectId?: string },
  activeOrganisationId?: string | null
): SearchMode {
  if (context === 'settings' && !ids.organisationId) return { kind: 'local' };
  const organisationId = ids.organisationId ?? activeOrganisationId ?? undefined;
  if (!organisationId) return { kind: 'none' };
  return ids.projectId && ids.organisationId
    ? { kind: 'service', organisationId, projectId: ids.projectId }
    : { kind: 'service', organisationId };
}

export interface SettingsPage {
  title: string;
  subtitle: string;
  url: string;
  keywords: readonly string[];
}

export const SETTINGS_PAGES: readonly SettingsPage[] = [
  { title: 'Profile', subtitle: 'Your name, photo and contact details', url: '/settings/profile', keywords: ['name', 'avatar', 'photo', 'phone', 'job title', 'birthday'] },
  { title: 'Organisations', subtitle: 'Your memberships and active organisation', url: '/settings/organisations', keywords: ['organisation', 'company', 'active', 'join', 'membership'] },
  { title: 'Security', subtitle: 'Password and sign-in methods', url: '/settings/security', keywords: ['password', 'sign in', 'login', 'google', 'microsoft', 'apple'] },
  { title: 'Notifications', subtitle: 'E-mail and desktop notifications', url: '/settings/notifications', keywords: ['email', 'alerts', 'notify'] },
  { title: 'Appearance', subtitle: 'Theme and display', url: '/settings/appearance', keywords: ['theme', 'dark', 'light', 'mode'] },
  { title: 'Dashboard', subtitle: 'How your dashboard shows organisations and projects', url: '/settings/dashboard', keywords: ['view', 'list', 'tile', 'map'] },
  { title: 'Time Zone', subtitle: 'The zone dates and times are shown in', url: '/settings/timezone', keywords: ['time', 'zone', 'clock'] }
];

export function searchSettingsPages(text: string, pages: readonly SettingsPage[] = SETTINGS_PAGES): SearchResults {
  const query = searchText(text);
  if (!query) return {};
  const needle = query.toLowerCase();
  const found = pages
    .filter((page) => [page.title, page.subtitle, ...page.keywords].some((part) => part.toLowerCase().includes(needle)))
    .map((page) => ({ id: page.url, title: page.title, subtitle: page.subtitle, url: page.url }));
  return found.length > 0 ? { settings: found } : {};
}

export interface Searcher {
  /** Call on every keystroke. */
  input(text: string): void;
  cancel(): void;
}

/**
 * Debounces the texts typed: a text too short clears at once and sends nothing; otherwise the
 * last text is searched once typing has paused, and an older search still running is aborted.
 */
export function createSearcher(options: {
  run: (query: string, signal: AbortSignal) => Promise<SearchResults>;
  show: (results: SearchResults, query: string | null) => void;
  loading?: (busy: boolean) => void;
  delay?: number;
}): Searcher {
  let timer: ReturnType<typeof setTimeout> | undefined;
  let running: AbortController | undefined;
  const stop = () => {
    clearTimeout(timer);
    timer = undefined;
    running?.abort();
    running = undefined;
  };
  return {
    input(text) {
      stop();
      const query = searchText(text);
      if (!query) {
        options.loading?.(false);
        options.show({}, null);
        return;
      }
      options.loading?.(true);
      timer = setTimeout(() => {
        const controller = new AbortController();
        running = controller;
        options
          .run(query, controller.signal)
          .then((results) => {
            if (!controller.signal.aborted) options.show(results, query);
          })
          .catch((error: unknown) => {
            if (!controller.signal.aborted) {
              console.error('[search] Search failed:', error);
              options.show({}, query);
            }
          })
          .finally(() => {
            if (running === controller) {
              running = undefined;
              options.loading?.(false);
            }
          });
      }, options.delay ?? SEARCH_DELAY_MS);
    },
    cancel() {
      stop();
      options.loading?.(false);
    }
  };
}
