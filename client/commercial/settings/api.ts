// Every call of the commercial settings pages (contract, procurement and budget code settings),
// through the one request helper. Each returns the status and the parsed body; the pages decide
// what the user reads.

import { apiFetch } from '$foundation/api/fetch';
import { readReply, type Reply } from '$foundation/api/reply';
import type { CostCodePlacement } from '$commercial/budget-codes/types';
import type {
  OrganisationTools,
  ProjectBudgetCodes,
  ProjectContractSettings,
  ProjectProcurementSettings,
  RetentionDefaults
} from './types';

export { succeeded, type Reply } from '$foundation/api/reply';

export type Fetcher = (path: string, init?: RequestInit) => Promise<Response>;

const segment = encodeURIComponent;

async function call<T>(method: string, path: string, body?: unknown, signal?: AbortSignal, fetcher: Fetcher = apiFetch): Promise<Reply<T>> {
  const init: RequestInit = { method, headers: { Accept: 'application/json' }, signal };
  if (body !== undefined) init.body = JSON.stringify(body);
  return readReply<T>(await fetcher(path, init));
}

export type Body = Record<string, unknown>;
/** A write's reply: the record under its own key, and the service's words. */
export type WriteReply = Reply<Record<string, unknown>>;

export const post = (path: string, body: Body) => call<Record<string, unknown>>('POST', path, body);
export const put = (path: string, body: Body) => call<Record<string, unknown>>('PUT', path, body);
export const remove = (path: string) => call<Record<string, unknown>>('DELETE', path);

// ---- page data ---------------------------------------------------------------------------------

export const fetchOrganisationTools = (organisationId: string, signal?: AbortSignal, fetcher?: Fetcher) =>
  call<Partial<OrganisationTools>>('GET', `/api/organisation/${segment(organisationId)}/tools`, undefined, signal, fetcher);

const projectTools = (organisationId: string, projectId: string, page: string) =>
  `/api/project/${segment(organisationId)}/${segment(projectId)}/tools/${page}`;

export const fetchProjectBudgetCodes = (organisationId: string, projectId: string, signal?: AbortSignal, fetcher?: Fetcher) =>
  call<Partial<ProjectBudgetCodes>>('GET', projectTools(organisationId, projectId, 'budget-codes'), undefined, signal, fetcher);

export const fetchProjectContractSettings = (organisationId: string, projectId: string, signal?: AbortSignal, fetcher?: Fetcher) =>
  call<Partial<ProjectContractSettings>>('GET', projectTools(organisationId, projectId, 'contract-templates'), undefined, signal, fetcher);

export const fetchProjectProcurementSettings = (organisationId: string, projectId: string, signal?: AbortSignal, fetcher?: Fetcher) =>
  call<Partial<ProjectProcurementSettings>>('GET', projectTools(organisationId, projectId, 'procurement'), undefined, signal, fetcher);

// ---- paths of the lists ------------------------------------------------------------------------

export const CONTRACT_TEMPLATES = '/api/contracts/templates';
export const PROCUREMENT_TEMPLATES = '/api/procurement/templates';
export const BUDGET_TEMPLATES = '/api/budget/templates';

export const projectProcurement = (projectId: string) => `/api/projects/${segment(projectId)}/procurement`;
export const projectContractTemplates = (projectId: string) => `/api/projects/${segment(projectId)}/contracts/templates`;
export const withId = (base: string, id: string) => `${base}/${segment(id)}`;

// ---- budget codes ------------------------------------------------------------------------------

export const reorderCostCodes = (costCodes: CostCodePlacement[]) =>
  call<Record<string, unknown>>('PUT', `${CONTRACT_TEMPLATES}/cost-codes/reorder`, { costCodes });

// ---- contract settings -------------------------------------------------------------------------

export const setDefaultTaxRate = (taxRateId: string, projectId: string) =>
  post('/api/contracts/tax-rates/set-default', { taxRateId, projectId });

export const saveRetentionDefaults = (organisationId: string, projectId: string | null, fields: RetentionDefaults) =>
  call<{ defaults?: RetentionDefaults | null }>('POST', `${CONTRACT_TEMPLATES}/retention-defaults`, { organisationId, projectId, ...fields });

export const resetRetentionDefaults = (organisationId: string, projectId: string) =>
  call<{ defaults?: RetentionDefaults | null }>(
    'DELETE',
    `${CONTRACT_TEMPLATES}/retention-defaults?${new URLSearchParams({ organisationId, projectId }).toString()}`
  );
