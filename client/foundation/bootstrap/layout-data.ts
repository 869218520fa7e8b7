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

export interface RootLayoutData {
  id?: string;
  user?: Record<string, unknown> | null;
  header?: LayoutHeader;
  /** The service said no session goes with the request (the sign-in flow acts on it). */
  unauthenticated?: boolean;
  /** The layout's data could not be produced at all; the root shows the reload state. */
  loadFailed?: boolean;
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
    const body = (await response.json()) as { success?: unknown; id?: string; user?: RootLayoutData['user']; header?: LayoutHeader };
    if (body?.success !== true || !body.header) return data;
    return { ...data, id: body.id, user: body.user, header: body.header };
  } catch (error) {
    if (!wasCancelledOnPurpose(ticket.signal)) console.error('[layout] /api/layout failed:', error);
    return data;
  } finally {
    ticket.finish();
  }
}
