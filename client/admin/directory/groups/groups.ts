// Distribution groups as the page keeps them: read from the service's reply, changed in place
// after each write the service confirmed, and the texts the page shows about them.

import type { DirectoryPerson, DistributionGroup, DistributionGroupMember } from '$admin/directory/shared/api';
import { displayName } from '$admin/directory/shared/people';

export const GROUP_NAME_REQUIRED = 'Group name is required';
export const SELECT_SOMEONE = 'Please select at least one user';

export const FAILED = {
  create: 'Failed to create distribution group',
  update: 'Failed to update distribution group',
  remove: 'Failed to delete distribution group',
  addMembers: 'Failed to add members',
  removeMember: 'Failed to remove member'
} as const;

// Shown when the service confirms a change without words of its own.
export const DONE = {
  create: 'Distribution group created',
  update: 'Distribution group updated',
  remove: 'Distribution group deleted',
  addMembers: 'Members added',
  removeMember: 'Member removed'
} as const;

export const addMembersTitle = (name: string) => `Add Members to "${name}"`;
export const addMembersLabel = (count: number) => `Add ${count} Member${count === 1 ? '' : 's'}`;
export const deleteQuestion = (name: string) => `Are you sure you want to delete "${name}"? This action cannot be undone.`;

/** The field message for a group's name, or null when it may be sent. */
export const groupNameError = (name: string) => (name.trim() === '' ? GROUP_NAME_REQUIRED : null);

const isGroup = (value: unknown): value is DistributionGroup =>
  !!value && typeof value === 'object' && typeof (value as { id?: unknown }).id === 'string';

/** The groups of a page-data reply, whichever name the list came under. */
export function readGroups(body: { groups?: unknown; distributionGroups?: unknown } | null | undefined): DistributionGroup[] {
  const list = Array.isArray(body?.groups) ? body.groups : Array.isArray(body?.distributionGroups) ? body.distributionGroups : [];
  return list.filter(isGroup);
}

export function memberTotal(group: DistributionGroup): number {
  if (typeof group.memberCount === 'number' && Number.isFinite(group.memberCount)) return group.memberCount;
  return Array.isArray(group.members) ? group.members.length : 0;
}

const text = (value: unknown) => (typeof value === 'string' ? value.trim() : '');

type MemberPerson = Pick<DirectoryPerson, 'firstName' | 'lastName' | 'email' | 'avatarStorageKey' | 'avatarUrl'>;

/** A member's personal fields: members come as people, whatever else the service adds. */
export const memberPerson = (member: DistributionGroupMember): MemberPerson => member as MemberPerson;

/** A member as people read them: their name, else their address. */
export function memberName(member: DistributionGroupMember): string {
  const person = memberPerson(member);
  if (text(person.firstName) || text(person.lastName)) return displayName(person);
  return text(person.email) || displayName(person);
}

/**
 * Whether a project person is in the group already. Members are kept by the membership that put
 * the person on the project; a member may also name their user.
 */
export function isMember(group: DistributionGroup, person: DirectoryPerson): boolean {
  const membership = person.organisationUserId;
  return (group.members ?? []).some((member) => {
    const { organisationUserId, userId } = member as { organisationUserId?: unknown; userId?: unknown };
    if (membership && (organisationUserId === membership || member.id === membership)) return true;
    return userId === person.id;
  });
}

/** The project people who may still join the group and match the search. */
export function candidates(people: readonly DirectoryPerson[], group: DistributionGroup, search: string): DirectoryPerson[] {
  const needle = search.trim().toLowerCase();
  return people.filter((person) => {
    if (!person.organisationUserId || person.isInductionWorker || isMember(group, person)) return false;
    if (!needle) return true;
    return [displayName(person), person.email, person.jobTitle, person.organisation?.name].some((value) => text(value).toLowerCase().includes(needle));
  });
}

// ---- the list after a confirmed change ---------------------------------------------------------

export const withGroup = (groups: readonly DistributionGroup[], group: DistributionGroup): DistributionGroup[] => [
  ...groups,
  { ...group, members: group.members ?? [], memberCount: memberTotal(group) }
];

export const withoutGroup = (groups: readonly DistributionGroup[], groupId: string) => groups.filter((group) => group.id !== groupId);

export function withDetails(groups: readonly DistributionGroup[], groupId: string, details: { name: string; description?: string | null }) {
  return groups.map((group) => (group.id === groupId ? { ...group, ...details } : group));
}

/**
 * The count goes up by the number the service says it added; the members it names join the list.
 * A reply that gives only a number leaves the names to the next load.
 */
export function withMembersAdded(
  groups: readonly DistributionGroup[],
  groupId: string,
  added: DistributionGroupMember[] | number | undefined,
  requested: number
): DistributionGroup[] {
  const newMembers = Array.isArray(added) ? added.filter((member) => member && typeof member.id === 'string') : [];
  const count = Array.isArray(added) ? newMembers.length : typeof added === 'number' ? added : requested;
  return groups.map((group) => {
    if (group.id !== groupId) return group;
    const known = new Set((group.members ?? []).map((member) => member.id));
    return {
      ...group,
      members: [...(group.members ?? []), ...newMembers.filter((member) => !known.has(member.id))],
      memberCount: memberTotal(group) + count
    };
  });
}

export function withMemberRemoved(groups: readonly DistributionGroup[], groupId: string, memberId: string): DistributionGroup[] {
  return groups.map((group) =>
    group.id === groupId
      ? { ...group, members: (group.members ?? []).filter((member) => member.id !== memberId), memberCount: Math.max(0, memberTotal(group) - 1) }
      : group
  );
}
