// The approvals page's data, read by its route load. A failed load leaves the page empty.

import { loadPageData } from '$foundation/api/page-data';
import { approvalsPath, type ApprovalsPageData } from './api';

/** Invalidating this reloads the queue (after a decision made elsewhere on the page). */
export const APPROVALS_DEPENDENCY = 'app:approvals';

type Depends = (...dependencies: `${string}:${string}`[]) => void;

export async function loadApprovals(organisationId: string, projectId: string, depends: Depends): Promise<ApprovalsPageData> {
  depends(APPROVALS_DEPENDENCY);
  return loadPageData(approvalsPath(organisationId, projectId), {}, { label: 'approvals' }) as Promise<ApprovalsPageData>;
}
