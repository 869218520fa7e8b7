// The root layout's data: the signed-in user and the header (organisations, projects, active
// organisation). It registers `app:layout`, so invalidating that key loads it again.

import { apiFetch } from '$foundation/api/fetch';
import { createLoadSlot, wasCancelledOnPurpose } from '$foundation/api/supersede';

export const LAYOUT_DEPENDENCY = 'app:layout';
export const LAYOUT_TIMEOUT_MS = 15_000;

export interface LayoutHeader {
  organisations?: { id: string; name: string; logo?: string }[];
  projects?: Record<string, unknown>[];
  userActiveOrganisation?: Record<string, unknown>;
  [field: string]: unknown;
}

/** Counts the sidebar shows beside its entries; 0 while their modules do not exist. */
export interface BadgeCounts {
  pendingApprovalsCount: number;
  openInspectionIssueCount: number;
  pendingSubmittalReviewCount: number;
  myItemsActionRequiredCount: number;
}

export interface RootLayoutData {
  id?: string;
  user?: Record<string, unknown> | null;
  header?: LayoutHeader;
  badgeCounts?: BadgeCounts;
  /** The service said no session goes with the request (the sign-in flow acts on it). */
  unauthenticated?: boolean;
  /** The layout's data could not be produced at all; the root shows the reload state. */
  loadFailed?: boolean;
}

const BADGE_NAMES = [
  'pendingApprovalsCount',
  'openInspectionIssueCount',
  'pendingSubmittalReviewCount',
  'myItemsActionRequiredCount'
] as const;

/** The counts as numbers (a missing or malformed one is 0); undefined when the reply has none. */
export function readBadgeCounts(value: unknown): BadgeCounts | undefined {
  if (!value || typeof value !== 'object') return undefined;
  const given = value as Record<string, unknown>;
  const counts = {} as BadgeCounts;
  for (const name of BADGE_NAMES) {
    const count = given[name];
    counts[name] = typeof count === 'number' && Number.isFinite(count) && count > 0 ? Math.floor(count) : 0;
  }
  return counts;
}

const beginLayoutLoad = createLoadSlot(LAYOUT_TIMEOUT_MS);

export async function loadRootLayout(
  depends: (...keys: `${string}:${string}`[]) => void,
  data: RootLayoutData = {},
  fetcher: typeof apiFetch = apiFetch
): Promise<RootLayoutData> {
  depends(LAYOUT_DEPENDENCY);
  if (data.header?.organisations) return data;
  const ticket = beginLayoutLoad();
  try {
    const response = await fetcher('/api/layout', {
      method: 'GET',
      headers: { Accept: 'application/json' },
      signal: ticket.signal
    });
    if (response.status === 401) return { ...data, unauthenticated: true };
    if (!response.ok) {
      console.error(`[layout] /api/layout answered ${response.status}`);
      return data;
    }
    const body = (await response.json()) as {
      success?: unknown;
      id?: string;
      user?: RootLayoutData['user'];
      header?: LayoutHeader;
      badgeCounts?: unknown;
    };
    if (body?.success !== true || !body.header) return data;
    const merged: RootLayoutData = { ...data, id: body.id, user: body.user, header: body.header };
    const badgeCounts = readBadgeCounts(body.badgeCounts);
    if (badgeCounts) merged.badgeCounts = badgeCounts;
    return merged;
  } catch (error) {
    if (!wasCancelledOnPurpose(ticket.signal)) console.error('[layout] /api/layout failed:', error);
    return data;
  } finally {
    ticket.finish();
  }
}
