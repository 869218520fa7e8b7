// The context data as the service sends it: the organisation, project and tools layouts, and the
// header's lists that the switchers read.

import type { User } from '$foundation/auth/user';
import type { PermissionSet } from './permissions';

export interface HeaderOrganisation {
  id: string;
  name: string;
  logo?: string | null;
}

export interface HeaderProject {
  organisationId: string;
  organisationName?: string;
  projectId: string;
  name: string;
  logo?: string | null;
  isArchived?: boolean;
}

export interface ActiveOrganisation {
  id: string;
  name: string;
  logo?: string | null;
  accountType?: 'host' | 'guest';
  canCreateProjects?: boolean;
}

export type { BadgeCounts } from '$foundation/bootstrap/layout-data';

export interface Address {
  name?: string | null;
  streetAddress1?: string | null;
  city?: string | null;
  state?: string | null;
  postalCode?: string | null;
  country?: string | null;
}

export interface Organisation {
  id: string;
  name: string;
  logo?: string | null;
  accountType?: 'host' | 'guest';
  description?: string | null;
  businessNumber?: string | null;
  discipline?: string | null;
  mailPrefix?: string | null;
  address?: Address | null;
}

export interface OrganisationProject {
  projectId: string;
  organisationId: string;
  name: string;
  logo?: string | null;
  isArchived?: boolean;
}

export interface TemplateAccess {
  templateId: string;
  templateName: string;
  isAdministrator: boolean;
}

export interface PermissionTemplate {
  id: string;
  name: string;
  scope: 'organisation' | 'project';
}

export interface ProjectLocation extends Omit<Address, 'name'> {
  latitude?: number | string | null;
  longitude?: number | string | null;
}

export interface Project {
  id: string;
  organisationId: string;
  organisationName?: string;
  name: string;
  description?: string | null;
  projectCode?: string | null;
  projectValue?: string | null;
  projectCurrency?: string | null;
  projectStartDate?: string | null;
  projectEndDate?: string | null;
  logo?: string | null;
  archivedAt?: string | null;
  location?: ProjectLocation | null;
}

export interface ContractType {
  id: string;
  name: string;
}

/** What the organisation layout adds to the page's data. */
export interface OrganisationLayoutFields {
  user?: User;
  organisation?: Organisation;
  projects?: OrganisationProject[];
  organisationAccess?: TemplateAccess | null;
  isUsersPrimaryOrganisation?: boolean;
  isHostAccountType?: boolean;
  isHostOrganisation?: boolean;
  orgPermissions?: PermissionSet | null;
  pendingApplicationsCount?: number;
  organisationPermissionTemplates?: PermissionTemplate[];
  /** The service refused this organisation to the user (403) or does not know it (404). */
  organisationDenied?: boolean;
}

/** What the project layout adds. */
export interface ProjectLayoutFields {
  project?: Project;
  projectAccess?: TemplateAccess | null;
  isHostOrganisation?: boolean;
  projectPermissions?: PermissionSet | null;
  projectDenied?: boolean;
}

/** What the organisation tools layout adds. */
export interface ToolsLayoutFields {
  organisation?: Organisation;
  contractTypes?: ContractType[];
  toolDefaultsCreated?: boolean;
}
