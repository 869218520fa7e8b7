// The creation page's calls to the service.

import { callService, type Reply } from '$foundation/api/reply';
import type { CreateReply, OrganisationUser } from '../types';
import type { CreateBody } from './form';

export const createDataPath = (organisationId: string, projectId: string) =>
  `/api/project/${encodeURIComponent(organisationId)}/${encodeURIComponent(projectId)}/contracts/create`;

export const registerPath = (organisationId: string, projectId: string) => `/${organisationId}/${projectId}/contracts/register`;

const json = (body: unknown): RequestInit => ({ method: 'POST', body: JSON.stringify(body) });

export function fetchOrganisationUsers(organisationId: string, projectId: string, signal?: AbortSignal): Promise<Reply<{ data: OrganisationUser[] }>> {
  const query = new URLSearchParams({ organisationId, projectId });
  return callService(`/api/organisations/users?${query}`, { method: 'GET', signal });
}

export function activateContractSettings(projectId: string, organisationId: string): Promise<Reply<{ message?: string }>> {
  return callService(`/api/projects/${encodeURIComponent(projectId)}/activate-templates/contracts`, json({ organisationId }));
}

export function createDefaultContractTypes(projectId: string, organisationId: string): Promise<Reply<unknown>> {
  return callService(`/api/projects/${encodeURIComponent(projectId)}/contracts/templates/contract-types/defaults`, json({ organisationId }));
}

export function createDefaultContractStatuses(projectId: string, organisationId: string): Promise<Reply<unknown>> {
  return callService(`/api/projects/${encodeURIComponent(projectId)}/contracts/templates/contract-statuses/defaults`, json({ organisationId }));
}

export function createContract(projectId: string, body: CreateBody): Promise<Reply<CreateReply>> {
  return callService(`/api/projects/${encodeURIComponent(projectId)}/contracts`, json(body));
}
