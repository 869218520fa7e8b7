// The organisation directory pages' data, read by their route loads. Both register the users
// dependency, so a change on either page reloads the list by invalidating it.

import { loadPageData } from '$foundation/api/page-data';
import { organisationDirectoryPath } from '$admin/directory/shared/api';
import { USERS_DEPENDENCY, organisationCandidatesPath, type OrganisationCandidate, type OrganisationDirectoryData } from './members';

type Depends = (...dependencies: `${string}:${string}`[]) => void;

export async function loadOrganisationDirectory(organisationId: string, depends: Depends): Promise<OrganisationDirectoryData> {
  depends(USERS_DEPENDENCY);
  return loadPageData(organisationDirectoryPath(organisationId), {}, { label: 'directory' }) as Promise<OrganisationDirectoryData>;
}

export async function loadOrganisationCandidates(organisationId: string, depends: Depends): Promise<{ users?: OrganisationCandidate[] }> {
  depends(USERS_DEPENDENCY);
  return loadPageData(organisationCandidatesPath(organisationId), {}, { label: 'directory' }) as Promise<{ users?: OrganisationCandidate[] }>;
}
