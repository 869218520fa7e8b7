// The service calls of the two creation wizards, all through the one request helper. Each
// returns the status and the parsed body (null when it is not JSON); the wizards decide what the
// user reads.

import { apiFetch } from '$foundation/api/fetch';
import { callService as call } from '$foundation/api/reply';
import { fileForm } from '$foundation/api/storage';
import { creationResult, duplicateSearchQuery, type CreationResult, type ExistingOrganisation, type OfficeAddress, officeBody } from './organisation-form';

const JSON_ACCEPT = { Accept: 'application/json' };

const get = <T>(path: string) => call<T>(path, { method: 'GET', headers: JSON_ACCEPT });
const send = <T>(method: string, path: string, body: unknown) => call<T>(path, { method, body: JSON.stringify(body) });

export { succeeded } from '$foundation/api/reply';

type Done = { success: boolean };

export const searchExistingOrganisations = (name: string, businessNumber: string) =>
  get<{ success: boolean; organisations?: ExistingOrganisation[] }>(`/api/organisations/search?${duplicateSearchQuery(name, businessNumber)}`);

/** The creation reply as the user reads it; its body is read as text, which may not be JSON. */
export async function createOrganisation(body: Record<string, string>): Promise<CreationResult & { status: number }> {
  const response = await apiFetch('/api/organisations', { method: 'POST', body: JSON.stringify(body) });
  let text = '';
  try {
    text = await response.text();
  } catch {
    text = '';
  }
  return { ...creationResult(response.status, text), status: response.status };
}

export const saveOrganisationDetails = (organisationId: string, details: { discipline?: string; mailPrefix?: string }) =>
  send<Done>('PATCH', `/api/organisations/${encodeURIComponent(organisationId)}`, details);

function logoPath(organisationId: string): string {
  return `/api/organisations/image?${new URLSearchParams({ organisationId, type: 'logo' })}`;
}

export const uploadOrganisationLogo = (organisationId: string, image: Blob, fileName: string) =>
  call<Done & { imageUrl?: string }>(logoPath(organisationId), { method: 'POST', body: fileForm(image, fileName) });

export const removeOrganisationLogo = (organisationId: string) => call<Done>(logoPath(organisationId), { method: 'DELETE' });

export const saveOfficeAddress = (organisationId: string, address: OfficeAddress) =>
  send<Done>('POST', `/api/organisations/${encodeURIComponent(organisationId)}/settings/address`, officeBody(address));

export const createToolDefaults = (organisationId: string) => send<Done>('POST', '/api/tool-defaults', { organisationId });

export const fetchAddProjectData = () => get<{ success: boolean; organisationId?: string }>('/api/add-project/data');

export interface NewProject {
  name: string;
  organisationId: string;
  projectValue: string | null;
  projectCurrency: string;
}
export const createProject = (project: NewProject) =>
  send<{ success: boolean; projectId?: string; organisationId?: string }>('POST', '/api/add-project', project);

export const saveProjectInfo = (projectId: string, info: Record<string, string | null>) =>
  send<Done>('POST', `/api/projects/${encodeURIComponent(projectId)}/settings/info`, info);

export const activateProjectTemplates = (projectId: string, organisationId: string) =>
  send<Done & { activated?: Record<string, number> }>('POST', `/api/projects/${encodeURIComponent(projectId)}/activate-templates`, {
    organisationId
  });
