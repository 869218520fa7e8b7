// The settings tab's calls, through the one request helper. Each returns the status and the parsed
// body; the tab decides what the user reads.

import { apiFetch } from '$foundation/api/fetch';
import { readReply, type Reply } from '$foundation/api/reply';
import type { OrganisationUser, SettingsData, WriteReply } from '../types';

export { succeeded, type Reply } from '$foundation/api/reply';

const segment = encodeURIComponent;

export interface ContractIds {
  organisationId: string;
  projectId: string;
  contractId: string;
}

export const settingsPagePath = ({ organisationId, projectId, contractId }: ContractIds) =>
  `/api/project/${segment(organisationId)}/${segment(projectId)}/contracts/${segment(contractId)}/settings`;

export const settingsWritePath = ({ organisationId, projectId, contractId }: ContractIds) =>
  `/api/contracts/${segment(organisationId)}/${segment(projectId)}/${segment(contractId)}/settings`;

export const registerPath = ({ organisationId, projectId }: Pick<ContractIds, 'organisationId' | 'projectId'>) =>
  `/${segment(organisationId)}/${segment(projectId)}/contracts/register`;

export async function fetchSettings(ids: ContractIds, signal?: AbortSignal): Promise<Reply<SettingsData>> {
  return readReply<SettingsData>(await apiFetch(settingsPagePath(ids), { method: 'GET', headers: { Accept: 'application/json' }, signal }));
}

/** One settings action: `{action, ...fields}`. */
export async function postSettings(ids: ContractIds, body: { action: string } & Record<string, unknown>): Promise<Reply<WriteReply>> {
  return readReply<WriteReply>(
    await apiFetch(settingsWritePath(ids), { method: 'POST', headers: { Accept: 'application/json' }, body: JSON.stringify(body) })
  );
}

export async function fetchOrganisationUsers(organisationId: string, projectId: string): Promise<Reply<{ data: OrganisationUser[] }>> {
  const query = new URLSearchParams({ organisationId, projectId }).toString();
  return readReply<{ data: OrganisationUser[] }>(
    await apiFetch(`/api/organisations/users?${query}`, { method: 'GET', headers: { Accept: 'application/json' } })
  );
}
