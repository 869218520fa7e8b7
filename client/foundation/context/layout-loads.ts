// The organisation, project and organisation-tools layout loads. Each one is skipped when the data
// already holds what it would fetch, merges only its own fields (keeping the earlier value of a
// field the reply lacks), and on failure leaves the data as it was. A refusal (403) or an unknown
// id (404) is marked, so the layout shows its no-access state instead of the page.

import { apiFetch } from '$foundation/api/fetch';
import { createLoadSlot, wasCancelledOnPurpose } from '$foundation/api/supersede';
import { organisationLayoutPath, organisationToolsPath, projectLayoutPath, type Fetcher } from './api';
import type { OrganisationLayoutFields, ProjectLayoutFields, ToolsLayoutFields } from './types';

export type LayoutData = Record<string, unknown>;

const ORGANISATION_FIELDS = [
  'user',
  'organisation',
  'projects',
  'organisationAccess',
  'isUsersPrimaryOrganisation',
  'isHostAccountType',
  'isHostOrganisation',
  'orgPermissions',
  'pendingApplicationsCount',
  'organisationPermissionTemplates'
] as const;
const PROJECT_FIELDS = ['project', 'projectAccess', 'isHostOrganisation', 'projectPermissions'] as const;
const TOOLS_FIELDS = ['contractTypes', 'toolDefaultsCreated'] as const;

type Outcome = { kind: 'body'; body: LayoutData } | { kind: 'denied' } | { kind: 'failed' };

async function fetchLayout(path: string, label: string, fetcher: Fetcher, signal: AbortSignal): Promise<Outcome> {
  try {
    const response = await fetcher(path, { method: 'GET', headers: { Accept: 'application/json' }, signal });
    if (response.status === 403 || response.status === 404) return { kind: 'denied' };
    if (!response.ok) {
      console.error(`[${label}] ${path} answered ${response.status}`);
      return { kind: 'failed' };
    }
    const body = (await response.json()) as unknown;
    if (!body || typeof body !== 'object' || (body as { success?: unknown }).success !== true) {
      console.error(`[${label}] ${path} did not succeed`);
      return { kind: 'failed' };
    }
    return { kind: 'body', body: body as LayoutData };
  } catch (error) {
    if (!wasCancelledOnPurpose(signal)) console.error(`[${label}] ${path} failed:`, error);
    return { kind: 'failed' };
  }
}

function pick(body: LayoutData, fields: readonly string[]): LayoutData {
  const picked: LayoutData = {};
  for (const field of fields) {
    if (body[field] !== undefined) picked[field] = body[field];
  }
  return picked;
}

function idOf(value: unknown): string | undefined {
  const id = (value as { id?: unknown } | null | undefined)?.id;
  return typeof id === 'string' ? id : undefined;
}

/** The data without anything that belongs to an organisation other than `organisationId`. */
export function withoutOtherOrganisation<T extends LayoutData>(data: T, organisationId: string): T {
  const current = idOf(data.organisation);
  if (current === undefined || current === organisationId) return data;
  const kept: LayoutData = { ...data };
  for (const field of [...ORGANISATION_FIELDS, ...TOOLS_FIELDS, 'organisationDenied']) {
    if (field !== 'user') delete kept[field];
  }
  return kept as T;
}

/** The data without anything that belongs to a project other than `projectId`. */
export function withoutOtherProject<T extends LayoutData>(data: T, projectId: string): T {
  const current = idOf(data.project);
  if (current === undefined || current === projectId) return data;
  const kept: LayoutData = { ...data };
  for (const field of [...PROJECT_FIELDS, 'projectDenied']) delete kept[field];
  return kept as T;
}

const beginOrganisationLoad = createLoadSlot();
const beginProjectLoad = createLoadSlot();
const beginToolsLoad = createLoadSlot();

export async function loadOrganisationLayout<T extends LayoutData>(
  organisationId: string,
  given: T,
  fetcher: Fetcher = apiFetch
): Promise<T & OrganisationLayoutFields> {
  const data = withoutOtherOrganisation(given, organisationId) as T & OrganisationLayoutFields;
  if (data.organisation && data.projects) return data;
  const ticket = beginOrganisationLoad();
  try {
    const outcome = await fetchLayout(organisationLayoutPath(organisationId), 'organisation-layout', fetcher, ticket.signal);
    if (outcome.kind === 'denied') return { ...data, organisationDenied: true };
    if (outcome.kind === 'failed') return data;
    const { organisationDenied: _denied, ...rest } = data;
    return {
      ...rest,
      ...pick(outcome.body, ORGANISATION_FIELDS),
      // Not needed to show the organisation: a reply without them still counts.
      pendingApplicationsCount: numberOr(outcome.body.pendingApplicationsCount, data.pendingApplicationsCount ?? 0),
      organisationPermissionTemplates: Array.isArray(outcome.body.organisationPermissionTemplates)
        ? outcome.body.organisationPermissionTemplates
        : (data.organisationPermissionTemplates ?? [])
    } as T & OrganisationLayoutFields;
  } finally {
    ticket.finish();
  }
}

export async function loadProjectLayout<T extends LayoutData>(
  organisationId: string,
  projectId: string,
  given: T,
  fetcher: Fetcher = apiFetch
): Promise<T & ProjectLayoutFields> {
  const data = withoutOtherProject(given, projectId) as T & ProjectLayoutFields;
  if (data.project && data.projectPermissions) return data;
  const ticket = beginProjectLoad();
  try {
    const outcome = await fetchLayout(projectLayoutPath(organisationId, projectId), 'project-layout', fetcher, ticket.signal);
    if (outcome.kind === 'denied') return { ...data, projectDenied: true };
    if (outcome.kind === 'failed') return data;
    const { projectDenied: _denied, ...rest } = data;
    return { ...rest, ...pick(outcome.body, PROJECT_FIELDS) } as T & ProjectLayoutFields;
  } finally {
    ticket.finish();
  }
}

export async function loadToolsLayout<T extends LayoutData>(
  organisationId: string,
  given: T,
  fetcher: Fetcher = apiFetch
): Promise<T & ToolsLayoutFields> {
  const data = withoutOtherOrganisation(given, organisationId) as T & ToolsLayoutFields;
  if (data.organisation && data.contractTypes) return data;
  const ticket = beginToolsLoad();
  try {
    const outcome = await fetchLayout(organisationToolsPath(organisationId), 'tools-layout', fetcher, ticket.signal);
    if (outcome.kind !== 'body') return data;
    const organisation = outcome.body.organisation as ToolsLayoutFields['organisation'] | undefined;
    return {
      ...data,
      ...pick(outcome.body, TOOLS_FIELDS),
      // The tools reply names the organisation briefly; the organisation layout's details stay.
      ...(organisation ? { organisation: { ...data.organisation, ...organisation } } : {})
    } as T & ToolsLayoutFields;
  } finally {
    ticket.finish();
  }
}

function numberOr(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}
