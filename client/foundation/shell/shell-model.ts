// Everything the shell shows that follows from the route and the layout data: the context, the
// flags, the sidebar's groups, the switcher's label and the breadcrumbs.

import { contextBase, contextType, type ContextType, type RouteIds } from '$foundation/context/context-type';
import { isHostContext, isPrimaryOrganisation } from '$foundation/context/flags';
import { isArchived, type PermissionSet } from '$foundation/context/permissions';
import { buildSidebar, type SidebarGroup } from '$foundation/context/sidebar';
import { switcherLabel, type SwitcherLabel } from '$foundation/context/switcher';
import type { BadgeCounts, HeaderOrganisation, HeaderProject, Organisation, Project } from '$foundation/context/types';
import { deriveTabTitle } from '$foundation/desktop/tab-title';

export interface Crumb {
  kind: 'organisation' | 'project' | 'page';
  label: string;
  href?: string;
}

export interface ShellInput {
  pathname: string;
  params: Partial<Record<string, string>>;
  /** The page's merged layout data. */
  data: Record<string, unknown>;
  organisations: readonly HeaderOrganisation[];
  projects: readonly HeaderProject[];
  activeOrganisationId: string | null;
}

export interface ShellModel {
  context: ContextType;
  ids: RouteIds;
  base: string;
  isHost: boolean;
  isPrimary: boolean;
  archived: boolean;
  groups: SidebarGroup[];
  label: SwitcherLabel;
  organisation: { id: string; name: string; logo?: string | null } | null;
  project: { id: string; name: string; logo?: string | null; organisationName?: string; isArchived: boolean } | null;
  crumbs: Crumb[];
}

// Root pages whose name is not simply their path.
const PAGE_LABELS: Record<string, string> = {
  '/add-org': 'Create Organisation',
  '/add-project': 'Add Project',
  '/dashboard': 'Dashboard'
};

function pageLabel(rest: string): string {
  const path = rest.replace(/\/+$/, '') || '/';
  if (Object.hasOwn(PAGE_LABELS, path)) return PAGE_LABELS[path];
  return deriveTabTitle(path);
}

export function shellModel(input: ShellInput): ShellModel {
  const ids: RouteIds = {};
  if (input.params.organisationId) ids.organisationId = input.params.organisationId;
  if (input.params.organisationId && input.params.projectId) ids.projectId = input.params.projectId;
  const context = contextType(input.pathname, ids);
  const data = input.data;
  const user = data.user as { organisationId?: string | null } | null | undefined;

  const loadedOrganisation = data.organisation as Organisation | undefined;
  const listedOrganisation = input.organisations.find((organisation) => organisation.id === ids.organisationId);
  const organisation = ids.organisationId
    ? {
        id: ids.organisationId,
        name: loadedOrganisation?.id === ids.organisationId ? loadedOrganisation.name : (listedOrganisation?.name ?? ''),
        logo: loadedOrganisation?.id === ids.organisationId ? loadedOrganisation.logo : listedOrganisation?.logo
      }
    : null;

  const loadedProject = data.project as Project | undefined;
  const listedProject = input.projects.find((project) => project.projectId === ids.projectId);
  let project: ShellModel['project'] = null;
  if (ids.projectId && loadedProject?.id === ids.projectId) {
    project = {
      id: loadedProject.id,
      name: loadedProject.name,
      logo: loadedProject.logo,
      organisationName: loadedProject.organisationName,
      isArchived: isArchived(loadedProject)
    };
  } else if (ids.projectId && listedProject) {
    project = {
      id: listedProject.projectId,
      name: listedProject.name,
      logo: listedProject.logo,
      organisationName: listedProject.organisationName,
      isArchived: listedProject.isArchived === true
    };
  }
  if (organisation && !organisation.name && project?.organisationName) organisation.name = project.organisationName;

  const isHost = isHostContext(data as { isHostAccountType?: boolean; isHostOrganisation?: boolean });
  const isPrimary = isPrimaryOrganisation({
    isUsersPrimaryOrganisation: data.isUsersPrimaryOrganisation as boolean | undefined,
    inContext: context === 'project' || context === 'organisation',
    userOrganisationId: user ? (user.organisationId ?? null) : undefined,
    routeOrganisationId: ids.organisationId
  });
  const archived = project?.isArchived === true;

  // A context the service refused gets no navigation into it, only the way back.
  const denied =
    (context === 'organisation' && data.organisationDenied === true) || (context === 'project' && data.projectDenied === true);
  const groups = buildSidebar({
    context: denied ? 'root' : context,
    ids,
    projectPermissions: data.projectPermissions as PermissionSet | null | undefined,
    orgPermissions: data.orgPermissions as PermissionSet | null | undefined,
    isHost,
    isPrimary,
    badgeCounts: data.badgeCounts as Partial<BadgeCounts> | undefined,
    pendingApplicationsCount: data.pendingApplicationsCount as number | undefined,
    organisationAccess: data.organisationAccess,
    archived
  });

  const label = switcherLabel({
    pathname: input.pathname,
    organisationId: ids.organisationId,
    projectId: ids.projectId,
    project,
    organisation,
    organisationCount: input.organisations.length,
    hasActiveOrganisation: Boolean(input.activeOrganisationId)
  });

  const base = contextBase(ids);
  const crumbs: Crumb[] = [];
  if (organisation) crumbs.push({ kind: 'organisation', label: organisation.name || organisation.id, href: `${contextBase({ organisationId: organisation.id })}/dashboard` });
  if (ids.projectId) crumbs.push({ kind: 'project', label: project?.name || ids.projectId, href: `${base}/dashboard` });
  const rest = base ? input.pathname.slice(base.length) : input.pathname;
  if (rest && rest !== '/') crumbs.push({ kind: 'page', label: pageLabel(rest) });

  return { context, ids, base, isHost, isPrimary, archived, groups, label, organisation, project, crumbs };
}
