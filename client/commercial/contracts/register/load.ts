// The register's page data, read by its route load. A failed load leaves the page with what it had.

import { loadPageData } from '$foundation/api/page-data';
import { registerPath, type RegisterPageData } from './api';

/** Invalidating this reloads the register (after a deletion). */
export const REGISTER_DEPENDENCY = 'app:contracts-register';

type Depends = (...dependencies: `${string}:${string}`[]) => void;

export async function loadContractsRegister(organisationId: string, projectId: string, depends: Depends): Promise<RegisterPageData> {
  depends(REGISTER_DEPENDENCY);
  return loadPageData(registerPath(organisationId, projectId), {}, { label: 'contracts-register' }) as Promise<RegisterPageData>;
}
