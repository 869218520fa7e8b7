// The detailed view pages every project across organisations, then shows each page's projects
// under the organisations they belong to.

import type { DashboardOrganisation, DashboardProject } from './api';

export const PAGE_SIZE = 10;

export function pageCount(total: number, size: number = PAGE_SIZE): number {
  return Math.max(1, Math.ceil(total / size));
}

/** Keeps a requested page inside 1..pageCount, so a shrinking list never shows an empty page. */
export function clampPage(page: number, total: number, size: number = PAGE_SIZE): number {
  if (!Number.isFinite(page)) return 1;
  return Math.min(Math.max(1, Math.trunc(page)), pageCount(total, size));
}

/** Every project, organisation by organisation, in the order the service sent them. */
export function allProjects(organisations: readonly DashboardOrganisation[]): DashboardProject[] {
  return organisations.flatMap((organisation) => organisation.projects ?? []);
}

export function pageSlice<T>(items: readonly T[], page: number, size: number = PAGE_SIZE): T[] {
  const current = clampPage(page, items.length, size);
  return items.slice((current - 1) * size, current * size);
}

export interface OrganisationGroup {
  organisation: DashboardOrganisation;
  projects: DashboardProject[];
}

/**
 * The given projects under their organisations, in the organisations' order. Organisations with
 * none of these projects are left out.
 */
export function regroup(organisations: readonly DashboardOrganisation[], projects: readonly DashboardProject[]): OrganisationGroup[] {
  const byOrganisation = new Map<string, DashboardProject[]>();
  for (const project of projects) {
    const list = byOrganisation.get(project.organisationId);
    if (list) list.push(project);
    else byOrganisation.set(project.organisationId, [project]);
  }
  const groups: OrganisationGroup[] = [];
  for (const organisation of organisations) {
    const list = byOrganisation.get(organisation.id);
    if (list) groups.push({ organisation, projects: list });
  }
  return groups;
}

/** The organisations of one page of the detailed view, each with that page's projects. */
export function detailedPage(organisations: readonly DashboardOrganisation[], page: number, size: number = PAGE_SIZE): OrganisationGroup[] {
  return regroup(organisations, pageSlice(allProjects(organisations), page, size));
}

export type PageItem = { kind: 'page'; page: number } | { kind: 'ellipsis'; key: string };

/**
 * The page buttons: the first and the last page, the pages within one of the current one, and an
 * ellipsis standing for each page two away from it.
 */
export function pageItems(current: number, total: number): PageItem[] {
  const items: PageItem[] = [];
  for (let page = 1; page <= total; page += 1) {
    const distance = Math.abs(page - current);
    if (page === 1 || page === total || distance <= 1) items.push({ kind: 'page', page });
    else if (distance === 2) items.push({ kind: 'ellipsis', key: page < current ? 'before' : 'after' });
  }
  return items;
}
