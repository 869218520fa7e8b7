// Where the dashboard's entries lead, and which organisation offers "Create Project".

import type { DashboardOrganisation } from './api';

export interface ActiveOrganisation {
  id?: unknown;
  accountType?: unknown;
  canCreateProjects?: unknown;
}

export function organisationHref(organisationId: string): string {
  return `/${encodeURIComponent(organisationId)}/dashboard`;
}

export function projectHref(organisationId: string, projectId: string): string {
  return `/${encodeURIComponent(organisationId)}/${encodeURIComponent(projectId)}/dashboard`;
}

/**
 * Projects are created in the user's active organisation only, and only when it is a host that
 * lets this user create them.
 */
export function canCreateProjectIn(organisationId: string, active: ActiveOrganisation | null | undefined): boolean {
  if (!active || typeof active.id !== 'string' || active.id !== organisationId) return false;
  return active.accountType === 'host' && active.canCreateProjects === true;
}

interface HeaderShape {
  organisations?: readonly { id?: unknown; name?: unknown; logo?: unknown }[];
  projects?: readonly Record<string, unknown>[];
}

const textOf = (value: unknown): string | undefined => (typeof value === 'string' ? value : undefined);

/**
 * The dashboard's list rebuilt from the layout's header, for when the dashboard's own data could
 * not load: the user still sees where they belong, without descriptions, photos or locations.
 */
export function organisationsFromHeader(header: HeaderShape | null | undefined): DashboardOrganisation[] {
  const byId = new Map<string, DashboardOrganisation>();
  for (const entry of header?.organisations ?? []) {
    const id = textOf(entry.id);
    if (id && !byId.has(id)) byId.set(id, { id, name: textOf(entry.name) ?? id, logo: textOf(entry.logo) ?? null, projects: [] });
  }
  for (const entry of header?.projects ?? []) {
    const organisationId = textOf(entry.organisationId);
    const projectId = textOf(entry.projectId);
    if (!organisationId || !projectId) continue;
    let organisation = byId.get(organisationId);
    if (!organisation) {
      organisation = { id: organisationId, name: textOf(entry.organisationName) ?? organisationId, projects: [] };
      byId.set(organisationId, organisation);
    }
    organisation.projects.push({
      projectId,
      organisationId,
      name: textOf(entry.name) ?? projectId,
      logo: textOf(entry.logo) ?? null,
      isArchived: entry.isArchived === true
    });
  }
  return [...byId.values()];
}
