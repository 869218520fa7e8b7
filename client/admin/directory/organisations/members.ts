// The organisation's own directory: its users, the users who may be added to it, and what the
// service's answer to an addition means to the user.

import type { RegisterColumn } from '$foundation/register/columns';
import { organisationDirectoryPath, type DirectoryPerson } from '$admin/directory/shared/api';
import { displayName, organisationName, templateName } from '$admin/directory/shared/people';
import { actionsColumn, dateColumn, nameColumn, textColumn } from '$admin/directory/shared/person-columns';

export const ORGANISATION_DIRECTORY_TABLE_KEY = 'organisation-directory';
export const ORGANISATION_CANDIDATES_TABLE_KEY = 'organisation-directory-add';
/** The organisation directory's data is reloaded by invalidating this key after a change. */
export const USERS_DEPENDENCY = 'app:users';

export const SELECT_SOMEONE = 'Please select at least one user to add';
export const REMOVE_FAILED = 'Failed to remove user from organisation';
export const REMOVED = 'User removed from organisation';

/** A user who may be added to the organisation, with where they already belong. */
export interface OrganisationCandidate extends DirectoryPerson {
  activeOrganisation?: { id?: string; name?: string | null } | null;
  activeOrganisationName?: string | null;
  memberships?: { organisationId?: string; organisationName?: string | null; name?: string | null }[] | null;
  organisationMemberships?: { organisationId?: string; organisationName?: string | null; name?: string | null }[] | null;
  createdAt?: string | null;
}

const text = (value: unknown) => (typeof value === 'string' ? value.trim() : '');

export function activeOrganisationName(user: OrganisationCandidate): string {
  return text(user.activeOrganisation?.name) || text(user.activeOrganisationName) || text(user.organisation?.name);
}

/** The names of the organisations the user belongs to, in the service's order, each once. */
export function membershipNames(user: OrganisationCandidate): string[] {
  const list = user.memberships ?? user.organisationMemberships ?? [];
  const names = (Array.isArray(list) ? list : []).map((entry) => text(entry?.organisationName) || text(entry?.name)).filter(Boolean);
  return [...new Set(names)];
}

export const createdOf = (user: OrganisationCandidate): string | null => text(user.dateCreated) || text(user.createdAt) || null;

/** What the search box matches for a user. */
export const userSearchTexts = (user: DirectoryPerson) => [displayName(user), text(user.email)].filter(Boolean);

type Cell = NonNullable<RegisterColumn<DirectoryPerson>['cell']>;

export function organisationUserColumns(cells: { name: Cell; actions?: Cell }): RegisterColumn<DirectoryPerson>[] {
  const columns: RegisterColumn<DirectoryPerson>[] = [
    nameColumn<DirectoryPerson>(userSearchTexts, cells.name),
    textColumn('organisation', 'Organisation', (user) => organisationName(user)),
    textColumn('permissionTemplate', 'Permission Template', (user) => templateName(user)),
    dateColumn('joined', 'Joined', (user) => text(user.dateCreated) || null)
  ];
  if (cells.actions) columns.push(actionsColumn(cells.actions));
  return columns;
}

type CandidateCell = NonNullable<RegisterColumn<OrganisationCandidate>['cell']>;

export function candidateColumns(cells: { name: CandidateCell; actions?: CandidateCell }): RegisterColumn<OrganisationCandidate>[] {
  const columns: RegisterColumn<OrganisationCandidate>[] = [
    nameColumn<OrganisationCandidate>(userSearchTexts, cells.name),
    textColumn('email', 'Email', (user) => text(user.email)),
    textColumn('activeOrganisation', 'Active Organisation', activeOrganisationName),
    {
      id: 'memberships',
      accessorFn: (user) => membershipNames(user).join(', '),
      header: 'Memberships',
      meta: { type: 'multiOption', isMultiValue: true, getDisplayValues: membershipNames }
    },
    dateColumn('created', 'Created', createdOf)
  ];
  if (cells.actions) columns.push(actionsColumn(cells.actions));
  return columns;
}

// ---- adding users ------------------------------------------------------------------------------

export type Outcome = { kind: 'success' | 'info' | 'error'; text: string };

/** The words for the service's answer to adding `count` users to the organisation. */
export function additionOutcome(reply: { ok: boolean; body: { type?: unknown; message?: unknown; error?: unknown } | null } | null, count: number): Outcome {
  const body = reply?.body;
  const message = text(body?.message);
  if (reply?.ok && body?.type === 'success') {
    return { kind: 'success', text: count === 1 ? 'User added to organisation successfully' : 'Users added to organisation successfully' };
  }
  if (reply?.ok && body?.type === 'info') return { kind: 'info', text: message || 'Nothing to add' };
  const fallback = count === 1 ? 'Failed to add user to organisation' : 'Failed to add users to organisation';
  return { kind: 'error', text: message || text(body?.error) || fallback };
}

// ---- page data ---------------------------------------------------------------------------------

export interface OrganisationDirectoryData {
  users?: DirectoryPerson[];
  projectPermissionTemplates?: { id: string; name: string }[];
}

export const organisationCandidatesPath = (organisationId: string) => `${organisationDirectoryPath(organisationId)}/add`;
