// The contracts register's calls: its page data and the deletion of a contract.

import { callService, type Reply } from '$foundation/api/reply';
import type { RegisterData, WriteReply } from '../types';

const segment = encodeURIComponent;

export const registerPath = (organisationId: string, projectId: string) =>
  `/api/project/${segment(organisationId)}/${segment(projectId)}/contracts/register`;

export type RegisterPageData = { contracts?: Partial<RegisterData> };

export const deleteContract = (organisationId: string, projectId: string, contractId: string): Promise<Reply<WriteReply>> =>
  callService<WriteReply>(`/api/contracts/${segment(organisationId)}/${segment(projectId)}/${segment(contractId)}`, { method: 'DELETE' });

/** Where the register's links lead. */
export function contractPaths(organisationId: string, projectId: string) {
  const base = `/${segment(organisationId)}/${segment(projectId)}/contracts`;
  return {
    create: `${base}/create`,
    workflows: `${base}/workflows?tab=claims`,
    contract: (contractId: string) => `${base}/${segment(contractId)}`,
    settings: (contractId: string) => `${base}/${segment(contractId)}/settings`
  };
}
