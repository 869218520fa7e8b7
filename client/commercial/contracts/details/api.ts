// The contract details page's calls. Each returns the reply; the page decides what the user reads.

import { callService } from '$foundation/api/reply';
import { decisionBody, decisionOutcome } from '$commercial/workflows/api';
import type { WorkflowDecision, WorkflowInstance } from '$commercial/workflows/types';
import type { ContractAttachment, ReferenceAttachment, ScheduleLine } from '$commercial/contracts/types';

const segment = encodeURIComponent;
const JSON_ACCEPT = { Accept: 'application/json' };

export interface ContractScope {
  organisationId: string;
  projectId: string;
  contractId: string;
}

export const detailsPath = ({ organisationId, projectId, contractId }: ContractScope) =>
  `/api/project/${segment(organisationId)}/${segment(projectId)}/contracts/${segment(contractId)}/contractdetails`;

const writeBase = ({ organisationId, projectId, contractId }: ContractScope) =>
  `/api/contracts/${segment(organisationId)}/${segment(projectId)}/${segment(contractId)}`;

const send = <T>(method: string, path: string, body?: unknown) =>
  callService<T>(path, { method, headers: JSON_ACCEPT, body: body === undefined ? undefined : JSON.stringify(body) });

export interface ScheduleReply {
  scheduleItems?: ScheduleLine[];
  totalContractValue?: string | null;
}

export const updateSchedule = (scope: ContractScope, items: ScheduleLine[]) =>
  send<ScheduleReply>('POST', `${writeBase(scope)}/contractdetails`, { action: 'update-schedule', items });

/** Attaches a file already stored under the contract's key. */
export const addAttachment = (scope: ContractScope, documentId: string, fileName: string) =>
  send<{ attachment?: ContractAttachment }>('POST', `${writeBase(scope)}/attachments`, {
    documentId,
    documentType: 'general',
    visibility: 'host-only',
    fileName
  });

export const removeAttachment = (scope: ContractScope, attachmentId: string) =>
  send<unknown>('DELETE', `${writeBase(scope)}/attachments`, { attachmentId });

export const listReferences = (scope: ContractScope, signal?: AbortSignal) =>
  callService<{ data?: ReferenceAttachment[] }>(`${writeBase(scope)}/reference-attachments`, { method: 'GET', headers: JSON_ACCEPT, signal });

export interface NewReference {
  referenceType: string;
  referenceId: string;
  fileName: string;
  fileSize: number | null;
  contentType: string | null;
}

export const addReference = (scope: ContractScope, reference: NewReference) =>
  send<{ attachment?: ReferenceAttachment }>('POST', `${writeBase(scope)}/reference-attachments`, reference);

export const removeReference = (scope: ContractScope, attachmentId: string) =>
  send<unknown>('DELETE', `${writeBase(scope)}/reference-attachments`, { attachmentId });

/** Sends execution approval decisions to the contract's own route; throws the service's words. */
export function contractDecisionSender(scope: ContractScope) {
  return async (decision: WorkflowDecision): Promise<WorkflowInstance> =>
    decisionOutcome(await send<{ workflow?: WorkflowInstance }>('POST', `${writeBase(scope)}/workflow`, decisionBody(decision)));
}
