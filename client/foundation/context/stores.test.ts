import { describe, expect, it } from 'vitest';
import { currentUser } from './current-user.svelte';
import { projectsStore } from './projects.svelte';

const header = {
  organisations: [
    { id: 'o1', name: 'Acme', logo: 'organisations/o1/old.png' },
    { id: 'o2', name: 'Beta', logo: null }
  ],
  projects: [
    { organisationId: 'o1', organisationName: 'Acme', projectId: 'p1', name: 'Tower', logo: 'projects/p1/old.png' },
    { organisationId: 'o2', organisationName: 'Beta', projectId: 'p2', name: 'Bridge', isArchived: true }
  ]
};

describe('projectsStore', () => {
  it('takes the header and groups the projects by organisation', () => {
    projectsStore.setFromHeader(header);
    expect(projectsStore.projects.map((p) => p.projectId)).toEqual(['p1', 'p2']);
    expect(projectsStore.organisations.map((g) => [g.id, g.name, g.logo, g.projects.length])).toEqual([
      ['o1', 'Acme', 'organisations/o1/old.png', 1],
      ['o2', 'Beta', null, 1]
    ]);
  });

  it('patches one project or organisation, and a fresh logo outlives a layout refresh', () => {
    projectsStore.setFromHeader(header);
    projectsStore.patchProject('p1', { name: 'Tower B', logo: 'projects/p1/new.png' });
    projectsStore.patchOrganisation('o1', { logo: 'organisations/o1/new.png' });
    expect(projectsStore.projects[0]).toMatchObject({ name: 'Tower B', logo: 'projects/p1/new.png' });
    expect(projectsStore.organisations[0].logo).toBe('organisations/o1/new.png');

    projectsStore.setFromHeader(header);
    expect(projectsStore.projects[0]).toMatchObject({ name: 'Tower', logo: 'projects/p1/new.png' });
    expect(projectsStore.organisationList[0].logo).toBe('organisations/o1/new.png');
    expect(projectsStore.projects[1].name).toBe('Bridge');
  });

  it('empties on a header without lists', () => {
    projectsStore.setFromHeader(undefined);
    expect(projectsStore.projects).toEqual([]);
    expect(projectsStore.organisations).toEqual([]);
  });
});

describe('currentUser', () => {
  it('takes the user and the active organisation, and follows a change of it', () => {
    currentUser.setFromLayout({
      user: { id: 'u1', email: 'a@b.c', organisationId: 'o1' },
      header: { userActiveOrganisation: { id: 'o1', name: 'Acme' } }
    });
    expect([currentUser.user?.id, currentUser.organisationId, currentUser.orgName]).toEqual(['u1', 'o1', 'Acme']);
    currentUser.setActive('o2', 'Beta');
    expect([currentUser.organisationId, currentUser.orgName]).toEqual(['o2', 'Beta']);
    currentUser.setFromLayout({ user: { id: 'u1', email: 'a@b.c', organisationId: 'o3' }, header: {} });
    expect([currentUser.organisationId, currentUser.orgName]).toEqual(['o3', null]);
  });
});
