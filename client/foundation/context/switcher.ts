// The context switcher at the top of the sidebar: its label and the lists it offers.

import type { HeaderOrganisation, HeaderProject } from './types';

export interface SwitcherLabelInput {
  pathname: string;
  organisationId?: string;
  projectId?: string;
  /** The project in view, from its layout or the header's list. */
  project?: { name: string; organisationName?: string } | null;
  /** The organisation in view, from its layout or the header's list. */
  organisation?: { name?: string } | null;
  organisationCount: number;
  hasActiveOrganisation: boolean;
}

export interface SwitcherLabel {
  label: string;
  /** The organisation's name beneath a project's. */
  detail?: string;
}

export function switcherLabel(input: SwitcherLabelInput): SwitcherLabel {
  if (input.projectId && input.project?.name) {
    const detail = input.project.organisationName || input.organisation?.name || undefined;
    return detail ? { label: input.project.name, detail } : { label: input.project.name };
  }
  if (input.organisationId) return { label: input.organisation?.name || input.organisationId };
  const onDashboard = input.pathname === '/dashboard' || input.pathname.startsWith('/dashboard/');
  if (onDashboard && input.organisationCount === 0 && !input.hasActiveOrganisation) return { label: 'Get Started' };
  return { label: 'Select Org or Project' };
}

export interface ProjectGroup {
  id: string;
  name: string;
  logo?: string | null;
  projects: HeaderProject[];
}

/** Projects grouped by their organisation, in the order the organisations first appear. */
export function groupProjects(projects: readonly HeaderProject[], organisations: readonly HeaderOrganisation[] = []): ProjectGroup[] {
  const groups = new Map<string, ProjectGroup>();
  for (const project of projects) {
    let group = groups.get(project.organisationId);
    if (!group) {
      const known = organisations.find((organisation) => organisation.id === project.organisationId);
      group = {
        id: project.organisationId,
        name: project.organisationName || known?.name || project.organisationId,
        logo: known?.logo ?? null,
        projects: []
      };
      groups.set(project.organisationId, group);
    }
    group.projects.push(project);
  }
  return [...groups.values()];
}

function matches(text: string | undefined, needle: string): boolean {
  return (text ?? '').toLowerCase().includes(needle);
}

/** The switcher's lists narrowed by its search text (project or organisation name). */
export function filterSwitcher(
  organisations: readonly HeaderOrganisation[],
  groups: readonly ProjectGroup[],
  text: string
): { organisations: HeaderOrganisation[]; groups: ProjectGroup[] } {
  const needle = text.trim().toLowerCase();
  if (!needle) return { organisations: [...organisations], groups: [...groups] };
  return {
    organisations: organisations.filter((organisation) => matches(organisation.name, needle)),
    groups: groups
      .map((group) => ({
        ...group,
        projects: matches(group.name, needle) ? group.projects : group.projects.filter((project) => matches(project.name, needle))
      }))
      .filter((group) => group.projects.length > 0)
  };
}

export const projectDashboard = (project: Pick<HeaderProject, 'organisationId' | 'projectId'>) =>
  `/${encodeURIComponent(project.organisationId)}/${encodeURIComponent(project.projectId)}/dashboard`;
export const organisationDashboard = (organisationId: string) => `/${encodeURIComponent(organisationId)}/dashboard`;
