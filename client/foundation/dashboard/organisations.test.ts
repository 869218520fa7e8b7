import { describe, expect, it } from 'vitest';
import { canCreateProjectIn, organisationHref, organisationsFromHeader, projectHref } from './organisations';

describe('canCreateProjectIn', () => {
  const active = { id: 'org-1', accountType: 'host', canCreateProjects: true };

  it.each([
    ['the active host organisation that allows it', 'org-1', active, true],
    ['another organisation', 'org-2', active, false],
    ['a guest organisation', 'org-1', { ...active, accountType: 'guest' }, false],
    ['a host without the right', 'org-1', { ...active, canCreateProjects: false }, false],
    ['a right given as text', 'org-1', { ...active, canCreateProjects: 'true' }, false],
    ['no active organisation', 'org-1', null, false],
    ['an active organisation without id', 'org-1', { accountType: 'host', canCreateProjects: true }, false]
  ])('%s', (_name, organisationId, given, expected) => {
    expect(canCreateProjectIn(organisationId, given)).toBe(expected);
  });
});

describe('links', () => {
  it('lead to the organisation and project dashboards', () => {
    expect(organisationHref('V1StGXR8_Z5jdHi6B-myT')).toBe('/V1StGXR8_Z5jdHi6B-myT/dashboard');
    expect(projectHref('org', 'proj')).toBe('/org/proj/dashboard');
  });

  it('keep an odd id inside its path segment', () => {
    expect(projectHref('a/b', '?x')).toBe('/a%2Fb/%3Fx/dashboard');
  });
});

describe('organisationsFromHeader', () => {
  it('groups the header projects under their organisations, adding organisations known only through a project', () => {
    const organisations = organisationsFromHeader({
      organisations: [
        { id: 'o1', name: 'Own', logo: 'Building' },
        { id: 'o2', name: 'Empty' }
      ],
      projects: [
        { organisationId: 'o1', organisationName: 'Own', projectId: 'p1', name: 'Tower', logo: null, isArchived: true },
        { organisationId: 'o3', organisationName: 'Their host', projectId: 'p2', name: 'Bridge' },
        { organisationId: 'o1', name: 'No id' }
      ]
    });
    expect(organisations.map((organisation) => [organisation.id, organisation.name, organisation.projects.map((project) => project.projectId)])).toEqual([
      ['o1', 'Own', ['p1']],
      ['o2', 'Empty', []],
      ['o3', 'Their host', ['p2']]
    ]);
    expect(organisations[0].projects[0].isArchived).toBe(true);
  });

  it('is empty without a header', () => {
    expect(organisationsFromHeader(undefined)).toEqual([]);
  });
});
