// Every call of the project and organisation directory, through the one request helper. Each call
// returns the status and the parsed body (null when it is not JSON); the pages decide what the
// user reads. A call may be given its own fetch (tests, or a caller with a narrower transport).

import { apiFetch } from '$foundation/api/fetch';
import { readReply, type Reply } from '$foundation/api/reply';

export { succeeded, type Reply } from '$foundation/api/reply';

export type Fetcher = (path: string, init?: RequestInit) => Promise<Response>;

export interface CallOptions {
  signal?: AbortSignal;
  fetch?: Fetcher;
}

// ---- records -----------------------------------------------------------------------------------

/** The company a person is on the project for. */
export interface PersonOrganisation {
  id?: string;
  name: string;
  /** A stored logo key, a service image path or a URL. */
  avatarUrl?: string | null;
  discipline?: string | null;
}

/** One person of a directory list. */
export interface DirectoryPerson {
  id: string;
  /** The membership through which the person is on the project (group members, induction statuses). */
  organisationUserId?: string | null;
  firstName?: string | null;
  lastName?: string | null;
  email?: string | null;
  jobTitle?: string | null;
  avatarStorageKey?: string | null;
  avatarUrl?: string | null;
  organisation?: PersonOrganisation | null;
  /** `pending`, `unaffiliated`, or anything else (no badge). */
  organisationUserStatus?: string | null;
  permissionTemplateName?: string | null;
  dateCreated?: string | null;
  isInductionWorker?: boolean;
}

export interface InductionStatus {
  status: string;
}

export interface TemplateOption {
  id: string;
  name: string;
}

export interface OrganisationOption {
  id: string;
  name: string;
  requiresApproval?: boolean;
}

/** The people page's data. */
export interface ProjectDirectory {
  users: DirectoryPerson[];
  inductionWorkers: DirectoryPerson[];
  inductionStatuses: Record<string, InductionStatus>;
  projectPermissionTemplates: TemplateOption[];
  organisations: OrganisationOption[];
}

export interface AccountingLink {
  provider: string;
  externalName: string;
}

/** A row of the project organisations table. */
export interface DirectoryOrganisation {
  id: string;
  name: string;
  description?: string | null;
  logoUrl?: string | null;
  accountingLink?: AccountingLink | null;
  memberCount?: number;
  members?: DirectoryPerson[];
  dateCreated?: string | null;
  /** One discipline, or several. */
  discipline?: string | string[] | null;
  businessNumber?: string | null;
  contactName?: string | null;
  phone?: string | null;
  email?: string | null;
  city?: string | null;
  state?: string | null;
  country?: string | null;
  createdAt?: string | null;
}

export interface DistributionGroupMember {
  id: string;
  [field: string]: unknown;
}

export interface DistributionGroup {
  id: string;
  name: string;
  description?: string | null;
  members?: DistributionGroupMember[];
  memberCount?: number;
  dateCreated?: string | null;
}

/** A lookup's found user. */
export interface LookupUser {
  id: string;
  firstName?: string | null;
  lastName?: string | null;
  jobTitle?: string | null;
}

export interface LookupReply {
  exists?: boolean;
  user?: LookupUser | null;
  alreadyInProject?: boolean;
  organisationMemberships?: { organisationId: string }[];
}

/** A similar organisation found while one is being created. */
export interface SimilarOrganisation {
  id: string;
  name: string;
  businessNumber?: string | null;
  logo?: string | null;
  /** The caller already belongs to it. */
  isMember?: boolean;
  userIsMember?: boolean;
  [field: string]: unknown;
}

// ---- plumbing ----------------------------------------------------------------------------------

const segment = encodeURIComponent;
const JSON_ACCEPT = { Accept: 'application/json' };

async function call<T>(path: string, init: RequestInit, options: CallOptions = {}): Promise<Reply<T>> {
  const send = options.fetch ?? apiFetch;
  const response = await send(path, { ...init, headers: JSON_ACCEPT, signal: options.signal });
  return readReply<T>(response);
}

const get = <T>(path: string, options?: CallOptions) => call<T>(path, { method: 'GET' }, options);
const write = <T>(method: string, path: string, body: unknown, options?: CallOptions) =>
  call<T>(path, body === undefined ? { method } : { method, body: JSON.stringify(body) }, options);

export const projectDirectoryPath = (organisationId: string, projectId: string) =>
  `/api/project/${segment(organisationId)}/${segment(projectId)}/directory`;
export const organisationDirectoryPath = (organisationId: string) => `/api/organisation/${segment(organisationId)}/directory`;

// ---- page data ---------------------------------------------------------------------------------

export const fetchPeopleDirectory = (organisationId: string, projectId: string, options?: CallOptions) =>
  get<{ directory?: Partial<ProjectDirectory> }>(`${projectDirectoryPath(organisationId, projectId)}/people`, options);

/** The users who may be added to the project ("Add Existing People"). */
export const fetchPeopleCandidates = (organisationId: string, projectId: string, options?: CallOptions) =>
  get<{ users?: DirectoryPerson[]; projectPermissionTemplates?: TemplateOption[] }>(
    `${projectDirectoryPath(organisationId, projectId)}/people/add`,
    options
  );

export const fetchProjectOrganisations = (organisationId: string, projectId: string, options?: CallOptions) =>
  get<{ organisations?: DirectoryOrganisation[] }>(`${projectDirectoryPath(organisationId, projectId)}/organisations`, options);

export const fetchDistributionGroups = (organisationId: string, projectId: string, options?: CallOptions) =>
  get<{ groups?: DistributionGroup[]; distributionGroups?: DistributionGroup[]; users?: DirectoryPerson[] }>(
    `${projectDirectoryPath(organisationId, projectId)}/distribution-groups`,
    options
  );

export const fetchOrganisationDirectory = (organisationId: string, options?: CallOptions) =>
  get<{ users?: DirectoryPerson[]; projectPermissionTemplates?: TemplateOption[] }>(organisationDirectoryPath(organisationId), options);

export const fetchOrganisationCandidates = (organisationId: string, options?: CallOptions) =>
  get<{ users?: DirectoryPerson[] }>(`${organisationDirectoryPath(organisationId)}/add`, options);

// ---- people ------------------------------------------------------------------------------------

export interface LookupQuery {
  email: string;
  organisationId: string;
  projectId?: string;
}

export function lookupUserPath({ email, organisationId, projectId }: LookupQuery): string {
  const query = new URLSearchParams({ email, organisationId });
  if (projectId) query.set('projectId', projectId);
  return `/api/directory/lookup-user?${query.toString()}`;
}

export const lookupUser = (query: LookupQuery, options?: CallOptions) => get<LookupReply>(lookupUserPath(query), options);

export interface NewAccount {
  email: string;
  firstName: string;
  lastName: string;
  jobTitle: string;
  organisationId: string;
  projectPermissionTemplateId: string;
}

/** `success` and `info` both mean the person is on the project; `message` says how. */
export const createAndAddUser = (projectId: string, account: NewAccount, options?: CallOptions) =>
  write<{ info?: boolean }>('POST', `/api/directory/${segment(projectId)}/users/create-and-add`, account, options);

/** The reply's `type` is "success", "info" or anything else (a failure). */
export const addUsersToProject = (
  projectId: string,
  body: { userOrgUserIds: string[]; projectPermissionTemplateId: string },
  options?: CallOptions
) => write<{ type?: string }>('POST', `/api/directory/${segment(projectId)}/users/add`, body, options);

export const removeUserFromProject = (projectId: string, userId: string, options?: CallOptions) =>
  write<Record<string, never>>('DELETE', `/api/directory/${segment(projectId)}/users/${segment(userId)}`, undefined, options);

// ---- organisations -----------------------------------------------------------------------------

export interface NewOrganisationWithDirector {
  organisationName: string;
  organisationDescription: string;
  businessNumber: string;
  discipline: string;
  directorEmail: string;
  directorFirstName: string;
  directorLastName: string;
  directorJobTitle: string;
  projectId: string;
  projectPermissionTemplateId: string;
}

export const createOrganisationWithDirector = (body: NewOrganisationWithDirector, options?: CallOptions) =>
  write<{ organisationId?: string }>('POST', '/api/directory/organisations/create-with-director', body, options);

export function organisationSearchPath(name: string, businessNumber?: string): string {
  const query = new URLSearchParams({ name, includeUserOrgs: 'true' });
  if (businessNumber) query.set('businessNumber', businessNumber);
  return `/api/organisations/search?${query.toString()}`;
}

/** `businessNumber` goes as given: the caller cleans it first. */
export const searchOrganisations = (name: string, businessNumber?: string, options?: CallOptions) =>
  get<{ organisations?: SimilarOrganisation[] }>(organisationSearchPath(name, businessNumber), options);

/** One user goes as `{ userId }`, several as `{ userIds }`. */
export function addUsersToOrganisation(organisationId: string, userIds: string[], options?: CallOptions) {
  const body = userIds.length === 1 ? { userId: userIds[0] } : { userIds };
  return write<{ type?: string }>('POST', `/api/directory/organisations/${segment(organisationId)}/users/add`, body, options);
}

export const removeUserFromOrganisation = (organisationId: string, userId: string, options?: CallOptions) =>
  write<Record<string, never>>(
    'DELETE',
    `/api/directory/organisations/${segment(organisationId)}/users/${segment(userId)}`,
    undefined,
    options
  );

// ---- distribution groups -----------------------------------------------------------------------

const GROUPS = '/api/directory/distribution-groups';

export const createDistributionGroup = (
  body: { name: string; description?: string; projectId: string; organisationId: string },
  options?: CallOptions
) => write<{ group?: DistributionGroup }>('POST', GROUPS, body, options);

export const updateDistributionGroup = (groupId: string, body: { name: string; description?: string }, options?: CallOptions) =>
  write<{ group?: DistributionGroup }>('PUT', `${GROUPS}/${segment(groupId)}`, body, options);

export const deleteDistributionGroup = (groupId: string, options?: CallOptions) =>
  write<Record<string, never>>('DELETE', `${GROUPS}/${segment(groupId)}`, undefined, options);

export const addDistributionGroupMembers = (groupId: string, organisationUserIds: string[], options?: CallOptions) =>
  write<{ addedMembers?: DistributionGroupMember[] | number }>('POST', `${GROUPS}/${segment(groupId)}/members`, { organisationUserIds }, options);

export const removeDistributionGroupMember = (groupId: string, memberId: string, options?: CallOptions) =>
  write<Record<string, never>>('DELETE', `${GROUPS}/${segment(groupId)}/members`, { memberIds: [memberId] }, options);
