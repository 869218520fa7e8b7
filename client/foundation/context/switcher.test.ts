import { describe, expect, it } from 'vitest';
import { filterSwitcher, groupProjects, switcherLabel, type SwitcherLabelInput } from './switcher';

const base: SwitcherLabelInput = { pathname: '/dashboard', organisationCount: 0, hasActiveOrganisation: false };

describe('switcherLabel', () => {
  it.each([
    [
      'a project with its organisation beneath',
      { pathname: '/o1/p1/dashboard', organisationId: 'o1', projectId: 'p1', project: { name: 'Tower', organisationName: 'Acme' } },
      { label: 'Tower', detail: 'Acme' }
    ],
    [
      'a project named by the organisation layout',
      { organisationId: 'o1', projectId: 'p1', project: { name: 'Tower' }, organisation: { name: 'Acme' } },
      { label: 'Tower', detail: 'Acme' }
    ],
    ['an organisation', { pathname: '/o1/dashboard', organisationId: 'o1', organisation: { name: 'Acme' } }, { label: 'Acme' }],
    ['an organisation not yet loaded', { pathname: '/o1/dashboard', organisationId: 'o1' }, { label: 'o1' }],
    ['a project not yet loaded falls back to its organisation', { organisationId: 'o1', projectId: 'p1', organisation: { name: 'Acme' } }, { label: 'Acme' }],
    ['the dashboard of a user with nothing yet', {}, { label: 'Get Started' }],
    ['the dashboard with organisations', { organisationCount: 1 }, { label: 'Select Org or Project' }],
    ['the dashboard with an active organisation', { hasActiveOrganisation: true }, { label: 'Select Org or Project' }],
    ['another root page with nothing yet', { pathname: '/settings' }, { label: 'Select Org or Project' }]
  ])('%s', (_, input, expected) => {
    expect(switcherLabel({ ...base, ...input })).toEqual(expected);
  });
});

describe('groupProjects and filterSwitcher', () => {
  const projects = [
    { organisationId: 'o1', organisationName: 'Acme', projectId: 'p1', name: 'Tower' },
    { organisationId: 'o2', organisationName: 'Beta', projectId: 'p2', name: 'Bridge', isArchived: true },
    { organisationId: 'o1', organisationName: 'Acme', projectId: 'p3', name: 'Station' }
  ];
  const organisations = [
    { id: 'o1', name: 'Acme', logo: 'organisations/o1/logo.png' },
    { id: 'o3', name: 'Gamma' }
  ];

  it('groups projects under their organisations in first-seen order', () => {
    const groups = groupProjects(projects, organisations);
    expect(groups.map((g) => [g.id, g.name, g.logo, g.projects.map((p) => p.projectId)])).toEqual([
      ['o1', 'Acme', 'organisations/o1/logo.png', ['p1', 'p3']],
      ['o2', 'Beta', null, ['p2']]
    ]);
  });

  it('narrows by project or organisation name, case-insensitively', () => {
    const groups = groupProjects(projects, organisations);
    const byProject = filterSwitcher(organisations, groups, ' bri ');
    expect(byProject.organisations).toEqual([]);
    expect(byProject.groups.map((g) => g.projects.map((p) => p.name))).toEqual([['Bridge']]);
    const byOrganisation = filterSwitcher(organisations, groups, 'ACME');
    expect(byOrganisation.organisations.map((o) => o.id)).toEqual(['o1']);
    expect(byOrganisation.groups.map((g) => g.projects.length)).toEqual([2]);
    expect(filterSwitcher(organisations, groups, 'zzz')).toEqual({ organisations: [], groups: [] });
  });
});
