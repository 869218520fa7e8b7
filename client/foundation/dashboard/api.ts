// The root dashboard's service calls and the shapes they carry, through the one request helper.

import { apiFetch } from '$foundation/api/fetch';
import { loadPageData, type PageDataOptions } from '$foundation/api/page-data';
import type { User } from '$foundation/auth/user';

export const VIEW_MODES = ['list', 'tile', 'detailed', 'map'] as const;
export type ViewMode = (typeof VIEW_MODES)[number];

export interface ProjectLocation {
  latitude?: number | string | null;
  longitude?: number | string | null;
  streetAddress1?: string | null;
  city?: string | null;
  state?: string | null;
  postalCode?: string | null;
  country?: string | null;
}

export interface DashboardProject {
  projectId: string;
  organisationId: string;
  name: string;
  description?: string | null;
  logo?: string | null;
  photo?: string | null;
  isArchived?: boolean;
  location?: ProjectLocation | null;
}

export interface DashboardOrganisation {
  id: string;
  name: string;
  logo?: string | null;
  accountType?: 'host' | 'guest' | string;
  projects: DashboardProject[];
}

export interface UserPreferences {
  dashboardViewMode: ViewMode;
  dismissedProfileCard: boolean;
}

export interface DashboardData {
  user?: User | null;
  organisations?: DashboardOrganisation[];
  userPreferences?: Partial<UserPreferences>;
}

export function isViewMode(value: unknown): value is ViewMode {
  return typeof value === 'string' && (VIEW_MODES as readonly string[]).includes(value);
}

/** The page's data: the dashboard reply laid over what the layouts already gave. */
export function loadDashboard<T extends Record<string, unknown>>(data: T, options: PageDataOptions = {}) {
  return loadPageData('/api/dashboard', data, { label: 'dashboard', ...options }) as Promise<T & DashboardData>;
}

export interface PreferenceChange {
  dashboardViewMode?: ViewMode;
  dismissedProfileCard?: true;
}

/** Saves a preference; resolves to the stored preferences, or null when the service refused. */
export async function savePreferences(change: PreferenceChange): Promise<Partial<UserPreferences> | null> {
  try {
    const response = await apiFetch('/api/settings/dashboard/preferences', { method: 'POST', body: JSON.stringify(change) });
    if (!response.ok) {
      console.error(`[dashboard] Preferences answered ${response.status}`);
      return null;
    }
    const body = (await response.json()) as { success?: unknown; userPreferences?: Partial<UserPreferences> };
    if (body?.success !== true) return null;
    return body.userPreferences ?? {};
  } catch (error) {
    console.error('[dashboard] Preferences failed:', error);
    return null;
  }
}
