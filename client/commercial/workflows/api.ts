// The approval workflow calls: templates and their project activation, the project's users who
// can approve, and running workflows. Each returns the reply; callers decide what the user reads.

import { callService, succeeded, type Reply } from '$foundation/api/reply';
import { errorText } from '$foundation/api/messages';
import type {
  ApprovalsData,
  ProjectUser,
  WorkflowDecision,
  WorkflowInstance,
  WorkflowStep,
  WorkflowTemplate,
  WorkflowTemplateType
} from './types';

const segment = encodeURIComponent;
const JSON_ACCEPT = { Accept: 'application/json' };

const get = <T>(path: string, signal?: AbortSignal) => callService<T>(path, { method: 'GET', headers: JSON_ACCEPT, signal });
const send = <T>(method: string, path: string, body?: unknown) =>
  callService<T>(path, { method, headers: JSON_ACCEPT, body: body === undefined ? undefined : JSON.stringify(body) });

export const TEMPLATES_PATH = '/api/workflows/templates';

export interface TemplateQuery {
  organisationId: string;
  projectId?: string | null;
  templateType?: WorkflowTemplateType;
}

export function templatesPath(query: TemplateQuery): string {
  const params = new URLSearchParams({ organisationId: query.organisationId });
  if (query.projectId) params.set('projectId', query.projectId);
  if (query.templateType) params.set('templateType', query.templateType);
  return `${TEMPLATES_PATH}?${params}`;
}

export const fetchTemplates = (query: TemplateQuery, signal?: AbortSignal) =>
  get<{ templates: WorkflowTemplate[] }>(templatesPath(query), signal);

export const fetchTemplate = (templateId: string) =>
  get<{ template: WorkflowTemplate }>(`${TEMPLATES_PATH}?${new URLSearchParams({ templateId })}`);

/** What the service stores for a template; it numbers the steps in the order given. */
export interface TemplateBody {
  id?: string;
  name: string;
  description: string | null;
  templateType: WorkflowTemplateType;
  steps: WorkflowStep[];
  organisationId: string;
  projectId: string | null;
}

export const createTemplate = (body: TemplateBody & { id: string }) =>
  send<{ template: WorkflowTemplate }>('POST', TEMPLATES_PATH, body);

export const updateTemplate = (templateId: string, body: TemplateBody) =>
  send<{ template: WorkflowTemplate }>('PUT', `${TEMPLATES_PATH}/${segment(templateId)}`, body);

export const deleteTemplate = (templateId: string) => send<unknown>('DELETE', `${TEMPLATES_PATH}/${segment(templateId)}`);

export const setTemplateActive = (workflowTemplateId: string, projectId: string, isActive: boolean) =>
  send<unknown>('POST', `${TEMPLATES_PATH}/activate`, { workflowTemplateId, projectId, isActive });

export const projectUsersPath = (projectId: string) => `/api/projects/${segment(projectId)}/users`;

export const fetchProjectUsers = (projectId: string, signal?: AbortSignal) =>
  get<{ users: ProjectUser[] }>(projectUsersPath(projectId), signal);

export const instancePath = (organisationId: string, projectId: string, instanceId: string) =>
  `/api/project/${segment(organisationId)}/${segment(projectId)}/workflows/instances/${segment(instanceId)}`;

export const fetchInstance = (organisationId: string, projectId: string, instanceId: string, signal?: AbortSignal) =>
  get<{ workflow: WorkflowInstance }>(instancePath(organisationId, projectId, instanceId), signal);

export const approvalsPath = (organisationId: string, projectId: string) =>
  `/api/project/${segment(organisationId)}/${segment(projectId)}/contracts/workflows`;

export type ApprovalsPageData = { approvalsData?: Partial<ApprovalsData> };

/** A decision the service refused; its message is the service's words, or empty without any. */
export class DecisionError extends Error {
  constructor(message: string, readonly status: number) {
    super(message);
    this.name = 'DecisionError';
  }
}

/** The new instance of a successful decision; throws the service's words otherwise. */
export function decisionOutcome(reply: Reply<{ workflow?: WorkflowInstance }>): WorkflowInstance {
  if (succeeded(reply) && reply.body.workflow) return reply.body.workflow;
  throw new DecisionError(errorText(reply.body, ''), reply.status);
}

/** The body of a decision: a revert step goes only with a rejection that names one. */
export function decisionBody(decision: WorkflowDecision): Record<string, unknown> {
  const body: Record<string, unknown> = { action: decision.action, stepId: decision.stepId, comments: decision.comments };
  if (decision.action === 'rejected' && typeof decision.revertToStep === 'number') body.revertToStep = decision.revertToStep;
  return body;
}

/** Sends decisions to the generic instance route (record pages send to their own routes). */
export function instanceDecisionSender(organisationId: string, projectId: string, instanceId: string) {
  return async (decision: WorkflowDecision): Promise<WorkflowInstance> =>
    decisionOutcome(
      await send<{ workflow?: WorkflowInstance }>('POST', `${instancePath(organisationId, projectId, instanceId)}/decision`, decisionBody(decision))
    );
}
