// The project directory's calls, through the one request helper.

import { apiFetch } from '$foundation/api/fetch';
import { readReply, type Fetcher, type Reply } from '$foundation/context/api';

export interface DirectoryOrganisation {
  id: string;
  name: string;
  /** One discipline, or several. */
  discipline?: string | string[] | null;
  businessNumber?: string | null;
  contactName?: string | null;
  phone?: string | null;
  email?: string | null;
  city?: string | null;
  state?: string | null;
  country?: string | null;
  createdAt?: string | null;
}

export const directoryOrganisationsPath = (organisationId: string, projectId: string) =>
  `/api/project/${encodeURIComponent(organisationId)}/${encodeURIComponent(projectId)}/directory/organisations`;

export async function fetchDirectoryOrganisations(
  organisationId: string,
  projectId: string,
  signal?: AbortSignal,
  fetcher: Fetcher = apiFetch
): Promise<Reply<{ organisations?: DirectoryOrganisation[] }>> {
  const response = await fetcher(directoryOrganisationsPath(organisationId, projectId), {
    method: 'GET',
    headers: { Accept: 'application/json' },
    signal
  });
  return readReply(response);
}
