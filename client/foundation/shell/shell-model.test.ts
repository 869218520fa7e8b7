import { describe, expect, it } from 'vitest';
import { readSidebarExpanded, sidebarCookie } from './sidebar-state';
import { shellModel, type ShellInput } from './shell-model';

const organisations = [{ id: 'o1', name: 'Acme' }];
const projects = [{ organisationId: 'o1', organisationName: 'Acme', projectId: 'p1', name: 'Tower', isArchived: true }];

function model(extra: Partial<ShellInput>) {
  return shellModel({ pathname: '/dashboard', params: {}, data: {}, organisations, projects, activeOrganisationId: 'o1', ...extra });
}

describe('shellModel', () => {
  it('reads a project page: label, crumbs, archive state from the header until the layout arrives', () => {
    const shell = model({ pathname: '/o1/p1/contracts/register', params: { organisationId: 'o1', projectId: 'p1' } });
    expect(shell.context).toBe('project');
    expect(shell.label).toEqual({ label: 'Tower', detail: 'Acme' });
    expect(shell.archived).toBe(true);
    expect(shell.crumbs).toEqual([
      { kind: 'organisation', label: 'Acme', href: '/o1/dashboard' },
      { kind: 'project', label: 'Tower', href: '/o1/p1/dashboard' },
      { kind: 'page', label: 'Contracts' }
    ]);
  });

  it('takes a guest organisation from the project layout: no procurement, no admin group', () => {
    const shell = model({
      pathname: '/o1/p1/dashboard',
      params: { organisationId: 'o1', projectId: 'p1' },
      data: { project: { id: 'p1', organisationId: 'o1', name: 'Tower', archivedAt: null }, isHostOrganisation: false }
    });
    const titles = shell.groups.flatMap((g) => g.entries.map((e) => e.title));
    expect(titles).not.toContain('Procurement');
    expect(titles).not.toContain('Settings');
    expect(shell.archived).toBe(false);
  });

  it('offers no navigation into a refused organisation or project', () => {
    const organisation = model({ pathname: '/o9/dashboard', params: { organisationId: 'o9' }, data: { organisationDenied: true } });
    expect(organisation.groups.flatMap((g) => g.entries.map((e) => e.title))).toEqual(['My Dashboard']);
    const project = model({ pathname: '/o1/p1/dashboard', params: { organisationId: 'o1', projectId: 'p1' }, data: { projectDenied: true } });
    expect(project.groups.flatMap((g) => g.entries.map((e) => e.title))).toEqual(['My Dashboard']);
  });

  it('names root pages', () => {
    expect(model({ pathname: '/add-org' }).crumbs).toEqual([{ kind: 'page', label: 'Create Organisation' }]);
    expect(model({ pathname: '/dashboard' }).label).toEqual({ label: 'Select Org or Project' });
    expect(model({ pathname: '/dashboard', organisations: [], activeOrganisationId: null }).label).toEqual({ label: 'Get Started' });
  });
});

describe('the sidebar cookie', () => {
  it.each([
    ['', true],
    ['sidebar:state=false', false],
    ['a=1; sidebar:state=true', true],
    ['x=1;  sidebar:state=false; y=2', false]
  ])('%j → expanded %s', (cookies, expected) => {
    expect(readSidebarExpanded(cookies)).toBe(expected);
  });

  it('writes a lasting cookie for the whole app', () => {
    expect(sidebarCookie(false)).toMatch(/^sidebar:state=false; path=\/; max-age=\d+; SameSite=Lax$/);
  });
});
