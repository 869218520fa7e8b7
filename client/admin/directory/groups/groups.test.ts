import { describe, expect, it } from 'vitest';
import type { DirectoryPerson, DistributionGroup } from '$admin/directory/shared/api';
import {
  addMembersLabel,
  addMembersTitle,
  candidates,
  deleteQuestion,
  groupNameError,
  memberName,
  readGroups,
  withDetails,
  withGroup,
  withMemberRemoved,
  withMembersAdded,
  withoutGroup
} from './groups';

const group = (change: Partial<DistributionGroup> = {}): DistributionGroup => ({
  id: 'g1',
  name: 'Site leads',
  members: [{ id: 'm1', organisationUserId: 'ou1', firstName: 'Olivia', lastName: 'Chen' }],
  memberCount: 1,
  ...change
});

const person = (id: string, organisationUserId: string | null, change: Partial<DirectoryPerson> = {}): DirectoryPerson => ({
  id,
  organisationUserId,
  firstName: id,
  lastName: 'Person',
  ...change
});

describe('the distribution group texts', () => {
  it.each([
    [0, 'Add 0 Members'],
    [1, 'Add 1 Member'],
    [2, 'Add 2 Members']
  ])('labels the add button for %i', (count, label) => {
    expect(addMembersLabel(count)).toBe(label);
  });

  it('names the group in the dialogs', () => {
    expect(addMembersTitle('Site leads')).toBe('Add Members to "Site leads"');
    expect(deleteQuestion('Site leads')).toBe('Are you sure you want to delete "Site leads"? This action cannot be undone.');
  });

  it('refuses a blank name', () => {
    expect(groupNameError('  ')).toBe('Group name is required');
    expect(groupNameError('Leads')).toBeNull();
  });

  it('names a member by name, else by address', () => {
    expect(memberName({ id: 'm', firstName: 'Olivia', lastName: 'Chen' })).toBe('Olivia Chen');
    expect(memberName({ id: 'm', email: 'o@x.example' })).toBe('o@x.example');
    expect(memberName({ id: 'm' })).toBe('Unknown');
  });
});

describe('reading the groups', () => {
  it('takes either list name and drops entries without an id', () => {
    expect(readGroups({ groups: [group(), { name: 'broken' }] }).map((entry) => entry.id)).toEqual(['g1']);
    expect(readGroups({ distributionGroups: [group({ id: 'g2' })] }).map((entry) => entry.id)).toEqual(['g2']);
    expect(readGroups(null)).toEqual([]);
  });
});

describe('who may be added', () => {
  const people = [
    person('olivia', 'ou1', { email: 'olivia@x.example' }),
    person('marcus', 'ou2', { jobTitle: 'Site Manager' }),
    person('worker', 'ou3', { isInductionWorker: true }),
    person('nobody', null)
  ];

  it('leaves out members, induction workers and people without a project membership', () => {
    expect(candidates(people, group(), '').map((entry) => entry.id)).toEqual(['marcus']);
  });

  it('matches the search against name, address, job title and organisation', () => {
    const everyone = group({ members: [] });
    expect(candidates(people, everyone, 'site man').map((entry) => entry.id)).toEqual(['marcus']);
    expect(candidates(people, everyone, 'OLIVIA@').map((entry) => entry.id)).toEqual(['olivia']);
  });
});

describe('the list after a change', () => {
  it('adds a new group with no members', () => {
    expect(withGroup([], { id: 'g2', name: 'New' })).toEqual([{ id: 'g2', name: 'New', members: [], memberCount: 0 }]);
  });

  it('changes the name and description of one group only', () => {
    const groups = withDetails([group(), group({ id: 'g2' })], 'g2', { name: 'Renamed', description: 'Why' });
    expect(groups.map((entry) => entry.name)).toEqual(['Site leads', 'Renamed']);
  });

  it('counts the members the service added', () => {
    const added = withMembersAdded([group()], 'g1', [{ id: 'm2', firstName: 'Marcus' }], 1)[0];
    expect(added.memberCount).toBe(2);
    expect(added.members?.map((member) => member.id)).toEqual(['m1', 'm2']);
    expect(withMembersAdded([group()], 'g1', 3, 3)[0].memberCount).toBe(4);
    expect(withMembersAdded([group()], 'g1', undefined, 2)[0].memberCount).toBe(3);
  });

  it('takes one off for a removed member, never below none', () => {
    const [after] = withMemberRemoved([group()], 'g1', 'm1');
    expect(after.memberCount).toBe(0);
    expect(after.members).toEqual([]);
    expect(withMemberRemoved([after], 'g1', 'm1')[0].memberCount).toBe(0);
  });

  it('drops a deleted group', () => {
    expect(withoutGroup([group(), group({ id: 'g2' })], 'g1').map((entry) => entry.id)).toEqual(['g2']);
  });
});
