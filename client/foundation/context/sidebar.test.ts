import { describe, expect, it } from 'vitest';
import { buildSidebar, toolsHeading, type SidebarGroup, type SidebarInput } from './sidebar';

const ids = { organisationId: 'o1', projectId: 'p1' };

function project(extra: Partial<SidebarInput> = {}): SidebarGroup[] {
  return buildSidebar({ context: 'project', ids, isHost: true, isPrimary: true, ...extra });
}

const titles = (groups: SidebarGroup[]) => groups.flatMap((group) => group.entries.map((entry) => entry.title));
const entryOf = (groups: SidebarGroup[], title: string) => groups.flatMap((group) => group.entries).find((e) => e.title === title);
const actions = (groups: SidebarGroup[]) =>
  groups.flatMap((group) => group.entries.flatMap((e) => [e.action, ...(e.items ?? []).map((i) => i.action)])).filter(Boolean);

const FULL_PROJECT = [
  'Project Dashboard',
  'My Items',
  'Reports',
  'Directory',
  'Mail',
  'AI Chat',
  'Documents',
  'Procurement',
  'Contracts',
  'Inspections',
  'Incidents',
  'Observations',
  'Safety Data Sheets',
  'Equipment',
  'Permits',
  'Submittals',
  'Program',
  'Bookings',
  'Method Statements',
  'Inductions',
  'Site Diary',
  'Site Messages',
  'Photos',
  'Meetings',
  'Whiteboard',
  'Settings',
  'Tools',
  'Permissions'
];
const HOST_ONLY = ['Reports', 'Procurement', 'Settings', 'Tools', 'Permissions'];

describe('buildSidebar in a project', () => {
  it.each([
    ['a host with no set loaded sees everything', { isHost: true }, FULL_PROJECT],
    ['a guest sees no procurement, reports or admin', { isHost: false }, FULL_PROJECT.filter((t) => !HOST_ONLY.includes(t))],
    ['an empty set hides every module', { isHost: true, projectPermissions: {} }, ['Project Dashboard', 'My Items']],
    [
      'a set shows only its modules',
      { isHost: true, projectPermissions: { documents: ['can_view_documents'], reports: ['can_view_reports'], tools: ['can_view_tools'] } },
      ['Project Dashboard', 'My Items', 'Reports', 'Documents', 'Tools']
    ],
    [
      'a guest holding every module still sees none of the host parts',
      { isHost: false, projectPermissions: { procurement: ['can_view_procurement'], reports: ['x'], settings: ['x'], tools: ['x'], permissions: ['x'] } },
      ['Project Dashboard', 'My Items']
    ]
  ])('%s', (_, input, expected) => {
    expect(titles(project(input))).toEqual(expected);
  });

  it('makes every link and action relative to the project', () => {
    const groups = project();
    for (const group of groups) {
      for (const e of group.entries) expect(e.href.startsWith('/o1/p1/')).toBe(true);
    }
    expect(entryOf(groups, 'Directory')?.items?.[0]).toEqual({
      title: 'People',
      href: '/o1/p1/directory/people',
      action: { label: 'Add person', href: '/o1/p1/directory/people/add' }
    });
    expect(entryOf(groups, 'AI Chat')?.action?.href).toBe('/o1/p1/chat?new=true');
  });

  it('offers "+" only where the code is held', () => {
    const groups = project({ projectPermissions: { contracts: ['can_view_contracts'], sds: ['can_view_sds'] } });
    expect(actions(groups)).toEqual([]);
    const contracts = entryOf(groups, 'Contracts')?.items?.map((i) => i.title);
    expect(contracts).toEqual(['All Contracts']);
    expect(entryOf(groups, 'Safety Data Sheets')?.items?.map((i) => i.title)).toEqual(['SDS Register']);
  });

  it('shows budget, workflows and their badge with the codes', () => {
    const groups = project({
      projectPermissions: { contracts: ['can_create_contracts', 'can_manage_budget', 'can_approve_progress_claims'] },
      badgeCounts: { pendingApprovalsCount: 3 }
    });
    expect(entryOf(groups, 'Contracts')?.items).toEqual([
      { title: 'All Contracts', href: '/o1/p1/contracts/register', action: { label: 'New contract', href: '/o1/p1/contracts/create' } },
      { title: 'Budget', href: '/o1/p1/contracts/budget' },
      { title: 'Workflows', href: '/o1/p1/contracts/workflows', badge: 3 }
    ]);
  });

  it('hides every "+" of an archived project, even with the codes', () => {
    const groups = project({ archived: true, projectPermissions: { contracts: ['can_view_contracts', 'can_create_contracts', 'can_edit_contracts'] } });
    expect(actions(groups)).toEqual([]);
    expect(actions(project({ archived: true }))).toEqual([]);
    expect(actions(project()).length).toBeGreaterThan(10);
  });

  it('puts the badge counts on their entries and leaves zero out', () => {
    const groups = project({
      badgeCounts: { myItemsActionRequiredCount: 4, openInspectionIssueCount: 0, pendingSubmittalReviewCount: 2, pendingApprovalsCount: 0 }
    });
    expect(entryOf(groups, 'My Items')?.badge).toBe(4);
    expect(entryOf(groups, 'Inspections')?.items?.find((i) => i.title === 'Issues')?.badge).toBeUndefined();
    expect(entryOf(groups, 'Submittals')?.items?.[0].badge).toBe(2);
  });

  it('lists one tools entry per tool page under the project tools heading', () => {
    const groups = project({ toolPages: [{ title: 'Mail Types', path: '/tools/mail-types' }] });
    const admin = groups.find((g) => g.id === 'admin');
    expect(admin?.title).toBe('Project Tools');
    expect(entryOf(groups, 'Tools')?.items).toEqual([{ title: 'Mail Types', href: '/o1/p1/tools/mail-types' }]);
  });

  it('offers the budget code, contract, procurement and program tool pages, the first being where "Tools" leads', () => {
    const tools = entryOf(project(), 'Tools');
    expect(tools?.href).toBe('/o1/p1/tools');
    expect(tools?.items).toEqual([
      { title: 'Budget Codes', href: '/o1/p1/tools/budget-codes' },
      { title: 'Contracts', href: '/o1/p1/tools/contracts' },
      { title: 'Procurement', href: '/o1/p1/tools/procurement' },
      { title: 'Program', href: '/o1/p1/tools/program' }
    ]);
  });
});

describe('buildSidebar in an organisation', () => {
  const organisation = (extra: Partial<SidebarInput> = {}) =>
    buildSidebar({ context: 'organisation', ids: { organisationId: 'o1' }, isHost: true, isPrimary: true, organisationAccess: {}, ...extra });

  it.each([
    [
      'a host in its primary organisation',
      {},
      ['Organisation Dashboard', 'Reports', 'Directory', 'Documents', 'Tenders', 'Whiteboard', 'Equipment', 'Permits', 'Method Statements', 'Settings', 'Tools', 'Permissions', 'User Applications']
    ],
    [
      'a guest in its primary organisation',
      { isHost: false },
      ['Organisation Dashboard', 'Directory', 'Documents', 'Tenders', 'Whiteboard', 'Equipment', 'Permits', 'Method Statements', 'Settings', 'Permissions', 'User Applications']
    ],
    [
      'another organisation than the primary one',
      { isPrimary: false },
      ['Organisation Dashboard', 'Reports', 'Directory', 'Documents', 'Tenders', 'Whiteboard', 'Equipment', 'Permits', 'Method Statements']
    ],
    [
      'no organisation access: no tenders',
      { organisationAccess: undefined, isPrimary: false },
      ['Organisation Dashboard', 'Reports', 'Directory', 'Documents', 'Whiteboard', 'Equipment', 'Permits', 'Method Statements']
    ],
    [
      'an empty set keeps only the entries without a module',
      { orgPermissions: {} },
      ['Organisation Dashboard', 'Equipment', 'Permits', 'Method Statements']
    ]
  ])('%s', (_, input, expected) => {
    expect(titles(organisation(input))).toEqual(expected);
  });

  it('links the people "+" to the invite dialog, and badges pending applications', () => {
    const groups = organisation({ pendingApplicationsCount: 5 });
    expect(entryOf(groups, 'Directory')?.items?.[0].action?.href).toBe('/o1/directory/people?invite=true');
    expect(entryOf(groups, 'User Applications')).toMatchObject({ href: '/o1/user-applications', badge: 5 });
    expect(groups.find((g) => g.id === 'admin')?.title).toBe('Organisation Tools');
  });

  it('offers the same tool pages as a project, relative to the organisation', () => {
    const tools = entryOf(organisation(), 'Tools');
    expect(tools?.href).toBe('/o1/tools');
    expect(tools?.items?.map((item) => item.href)).toEqual([
      '/o1/tools/budget-codes',
      '/o1/tools/contracts',
      '/o1/tools/procurement',
      '/o1/tools/program'
    ]);
  });
});

describe('buildSidebar elsewhere', () => {
  it.each([
    ['root', 'My Dashboard', '/dashboard'],
    ['settings', 'My Dashboard', '/dashboard'],
    ['admin', 'Admin', '/admin']
  ] as const)('%s', (context, title, href) => {
    const groups = buildSidebar({ context, ids: {}, isHost: true, isPrimary: true });
    expect(groups).toEqual([{ id: 'main', entries: [{ icon: expect.any(String), title, href }] }]);
  });

  it.each([
    ['project', 'Project Tools'],
    ['organisation', 'Organisation Tools'],
    ['root', 'My Tools'],
    ['admin', 'Admin Tools']
  ] as const)('tools heading in %s', (context, heading) => {
    expect(toolsHeading(context)).toBe(heading);
  });
});
