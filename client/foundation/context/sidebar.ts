// The sidebar's model: which groups and entries a user sees in each context, where they lead,
// their "+" actions and badges. Pure, so the rules can be read and tested as tables; the shell
// only draws the result.

import type { ContextType, RouteIds } from './context-type';
import { contextBase } from './context-type';
import { hasModule, hasPermission, type PermissionSet } from './permissions';
import type { BadgeCounts } from './types';

/** Names of the icons the shell draws beside entries. */
export type SidebarIcon =
  | 'dashboard'
  | 'my-items'
  | 'reports'
  | 'admin'
  | 'directory'
  | 'mail'
  | 'ai-chat'
  | 'documents'
  | 'procurement'
  | 'contracts'
  | 'inspections'
  | 'incidents'
  | 'observations'
  | 'sds'
  | 'equipment'
  | 'permits'
  | 'submittals'
  | 'program'
  | 'bookings'
  | 'method-statements'
  | 'inductions'
  | 'site-diary'
  | 'site-messages'
  | 'photos'
  | 'meetings'
  | 'whiteboard'
  | 'tenders'
  | 'settings'
  | 'tools'
  | 'permissions'
  | 'user-applications';

export interface SidebarAction {
  label: string;
  href: string;
}

export interface SidebarItem {
  title: string;
  href: string;
  badge?: number;
  action?: SidebarAction;
}

export interface SidebarEntry extends SidebarItem {
  icon: SidebarIcon;
  /** The module whose visibility the entry needs, when it has one. */
  module?: string;
  items?: SidebarItem[];
}

export interface SidebarGroup {
  id: 'main' | 'modules' | 'admin';
  title?: string;
  entries: SidebarEntry[];
}

export interface ToolPage {
  title: string;
  /** Relative to the context, like every other entry. */
  path: string;
}

/** The tool pages, the same in a project and in an organisation; `/tools` opens the first. */
export const PROJECT_TOOL_PAGES: readonly ToolPage[] = [
  { title: 'Budget Codes', path: '/tools/budget-codes' },
  { title: 'Contracts', path: '/tools/contracts' },
  { title: 'Procurement', path: '/tools/procurement' },
  { title: 'Program', path: '/tools/program' }
];

export const ORGANISATION_TOOL_PAGES: readonly ToolPage[] = PROJECT_TOOL_PAGES;

export interface SidebarInput {
  context: ContextType;
  ids: RouteIds;
  projectPermissions?: PermissionSet | null;
  orgPermissions?: PermissionSet | null;
  isHost: boolean;
  isPrimary: boolean;
  badgeCounts?: Partial<BadgeCounts> | null;
  pendingApplicationsCount?: number;
  /** Present when the user holds a template in the organisation (not just a project guest). */
  organisationAccess?: unknown;
  /** The project is archived: no "+" actions. */
  archived?: boolean;
  toolPages?: readonly ToolPage[];
}

export function toolsHeading(context: ContextType): string {
  if (context === 'project') return 'Project Tools';
  if (context === 'organisation') return 'Organisation Tools';
  if (context === 'admin') return 'Admin Tools';
  return 'My Tools';
}

const positive = (value: number | undefined | null): number | undefined =>
  typeof value === 'number' && value > 0 ? value : undefined;

interface Builder {
  base: string;
  set: PermissionSet | null | undefined;
  archived: boolean;
}

function link(b: Builder, title: string, path: string, extra: Partial<SidebarItem> = {}): SidebarItem {
  const item: SidebarItem = { title, href: `${b.base}${path}` };
  if (extra.badge !== undefined) item.badge = extra.badge;
  if (extra.action) item.action = extra.action;
  return item;
}

/** A "+" action, offered only where the code is held and the project is open. */
function plus(b: Builder, module: string, code: string, label: string, path: string): SidebarAction | undefined {
  if (b.archived || !hasPermission(b.set, module, code)) return undefined;
  return { label, href: `${b.base}${path}` };
}

function withAction(b: Builder, title: string, path: string, action: SidebarAction | undefined, badge?: number): SidebarItem {
  return link(b, title, path, { action, badge });
}

function entry(
  b: Builder,
  icon: SidebarIcon,
  title: string,
  path: string,
  module: string | undefined,
  items?: (SidebarItem | undefined | false)[],
  extra: Partial<SidebarItem> = {}
): SidebarEntry {
  const built: SidebarEntry = { icon, ...link(b, title, path, extra) };
  if (module) built.module = module;
  if (items) built.items = items.filter((item): item is SidebarItem => Boolean(item));
  return built;
}

function projectModules(b: Builder, counts: Partial<BadgeCounts>): SidebarEntry[] {
  const has = (module: string, code: string) => hasPermission(b.set, module, code);
  return [
    entry(b, 'directory', 'Directory', '/directory/people', 'directory', [
      withAction(b, 'People', '/directory/people', plus(b, 'directory', 'can_add_people', 'Add person', '/directory/people/add')),
      link(b, 'Organisations', '/directory/organisations'),
      link(b, 'Distribution Groups', '/directory/distribution-groups')
    ]),
    entry(b, 'mail', 'Mail', '/mail', 'mail', [
      withAction(b, 'Inbox', '/mail', plus(b, 'mail', 'can_send_mail', 'New mail', '/mail/create')),
      link(b, 'Drafts', '/mail/drafts')
    ]),
    entry(b, 'ai-chat', 'AI Chat', '/chat', 'ai_chat', [link(b, 'Conversations', '/chat')], {
      action: plus(b, 'ai_chat', 'can_create_ai_chat', 'New conversation', '/chat?new=true')
    }),
    entry(b, 'documents', 'Documents', '/documents', 'documents', [
      withAction(b, 'All Documents', '/documents', plus(b, 'documents', 'can_upload_documents', 'Upload documents', '/documents/upload')),
      link(b, 'Temporary Documents', '/documents/temporary'),
      link(b, 'My Markups', '/documents/markups'),
      link(b, 'Transmittals', '/transmittals')
    ]),
    entry(b, 'procurement', 'Procurement', '/procurement', 'procurement', [link(b, 'All Packages', '/procurement')], {
      action: plus(b, 'procurement', 'can_create_procurement', 'New package', '/procurement/create')
    }),
    entry(b, 'contracts', 'Contracts', '/contracts/register', 'contracts', [
      withAction(b, 'All Contracts', '/contracts/register', plus(b, 'contracts', 'can_create_contracts', 'New contract', '/contracts/create')),
      has('contracts', 'can_manage_budget') && link(b, 'Budget', '/contracts/budget'),
      has('contracts', 'can_approve_progress_claims') &&
        link(b, 'Workflows', '/contracts/workflows', { badge: positive(counts.pendingApprovalsCount) })
    ]),
    entry(b, 'inspections', 'Inspections', '/inspections', 'inspections', [
      link(b, 'Dashboard', '/inspections'),
      link(b, 'My Inspections', '/inspections/mine'),
      link(b, 'All Inspections', '/inspections/all'),
      link(b, 'My Items', '/inspections/my-items'),
      link(b, 'Locations', '/inspections/locations'),
      link(b, 'Issues', '/inspections/issues', { badge: positive(counts.openInspectionIssueCount) }),
      link(b, 'Plans', '/inspections/plans')
    ]),
    entry(b, 'incidents', 'Incidents', '/incidents', 'incidents', [
      withAction(b, 'Incident Register', '/incidents', plus(b, 'incidents', 'can_manage_incidents', 'New incident', '/incidents/create')),
      link(b, 'Injury Register', '/incidents/injuries')
    ]),
    entry(b, 'observations', 'Observations', '/observations', 'observations'),
    entry(b, 'sds', 'Safety Data Sheets', '/sds', 'sds', [
      withAction(b, 'SDS Register', '/sds', plus(b, 'sds', 'can_create_sds', 'New safety data sheet', '/sds/create')),
      has('sds', 'can_create_sds') && !b.archived && link(b, 'Bulk Upload', '/sds/bulk-upload')
    ]),
    entry(b, 'equipment', 'Equipment', '/equipment', 'equipment', undefined, {
      action: plus(b, 'equipment', 'can_create_equipment', 'New equipment', '/equipment/create')
    }),
    entry(b, 'permits', 'Permits', '/permits', 'permits', [
      withAction(b, 'Permit Register', '/permits', plus(b, 'permits', 'can_create_permits', 'New permit', '/permits/create'))
    ]),
    entry(b, 'submittals', 'Submittals', '/submittals', 'submittals', [
      withAction(
        b,
        'Submittal Register',
        '/submittals',
        plus(b, 'submittals', 'can_create_submittals', 'New submittal', '/submittals/create'),
        positive(counts.pendingSubmittalReviewCount)
      ),
      link(b, 'Packages', '/submittals/packages')
    ]),
    entry(b, 'program', 'Program', '/program', 'program', undefined, {
      action: plus(b, 'program', 'can_create_program', 'New program', '/program/create')
    }),
    entry(b, 'bookings', 'Bookings', '/bookings', 'bookings', [
      withAction(b, 'Board', '/bookings', plus(b, 'bookings', 'can_create_bookings', 'New booking', '/bookings/create')),
      link(b, 'Week', '/bookings/week'),
      link(b, 'Register', '/bookings/register')
    ]),
    entry(b, 'method-statements', 'Method Statements', '/method-statements', 'method_statements', [
      withAction(
        b,
        'SWMS Register',
        '/method-statements',
        plus(b, 'method_statements', 'can_create_method_statements', 'New method statement', '/method-statements/create')
      )
    ]),
    entry(b, 'inductions', 'Inductions', '/inductions', 'inductions', [
      withAction(b, 'Personnel Register', '/inductions', plus(b, 'inductions', 'can_create_inductions', 'New induction', '/inductions/create')),
      link(b, 'Awaiting Approval', '/inductions/awaiting-approval'),
      link(b, 'Expired Licences', '/inductions/expired-licences')
    ]),
    entry(b, 'site-diary', 'Site Diary', '/site-diary', 'site_diary', [
      withAction(b, 'Daily Log', '/site-diary', plus(b, 'site_diary', 'can_create_site_diary', 'New diary entry', '/site-diary/create'))
    ]),
    entry(b, 'site-messages', 'Site Messages', '/site-messages', 'site_messages', [
      withAction(
        b,
        'Messages',
        '/site-messages',
        plus(b, 'site_messages', 'can_create_site_messages', 'New site message', '/site-messages/create')
      )
    ]),
    entry(b, 'photos', 'Photos', '/photos', 'photos'),
    entry(b, 'meetings', 'Meetings', '/meetings', 'meetings', [
      withAction(b, 'Meeting Register', '/meetings', plus(b, 'meetings', 'can_create_meetings', 'New meeting', '/meetings/create')),
      link(b, 'Actions', '/meetings/actions')
    ]),
    entry(b, 'whiteboard', 'Whiteboard', '/whiteboard', 'whiteboard')
  ];
}

function organisationModules(b: Builder, organisationAccess: unknown): SidebarEntry[] {
  const entries: (SidebarEntry | false)[] = [
    entry(b, 'directory', 'Directory', '/directory/people', 'directory', [
      // The "+" opens the invite dialog on the people page.
      withAction(b, 'People', '/directory/people', plus(b, 'directory', 'can_add_people', 'Invite people', '/directory/people?invite=true'))
    ]),
    entry(b, 'documents', 'Documents', '/documents', 'documents'),
    organisationAccess !== undefined && organisationAccess !== null && entry(b, 'tenders', 'Tenders', '/tenders', 'tenders'),
    entry(b, 'whiteboard', 'Whiteboard', '/whiteboard', 'whiteboard'),
    entry(b, 'equipment', 'Equipment', '/equipment', undefined),
    entry(b, 'permits', 'Permits', '/permits', undefined),
    entry(b, 'method-statements', 'Method Statements', '/method-statements', undefined)
  ];
  return entries.filter((value): value is SidebarEntry => Boolean(value));
}

function toolsEntry(b: Builder, pages: readonly ToolPage[]): SidebarEntry {
  return entry(
    b,
    'tools',
    'Tools',
    '/tools',
    'tools',
    pages.map((page) => link(b, page.title, page.path))
  );
}

function visible(b: Builder, entries: SidebarEntry[]): SidebarEntry[] {
  return entries.filter((item) => !item.module || hasModule(b.set, item.module));
}

export function buildSidebar(input: SidebarInput): SidebarGroup[] {
  const counts = input.badgeCounts ?? {};
  const groups: SidebarGroup[] = [];

  if (input.context === 'project') {
    const b: Builder = { base: contextBase(input.ids), set: input.projectPermissions, archived: input.archived === true };
    const main = [
      entry(b, 'dashboard', 'Project Dashboard', '/dashboard', undefined),
      entry(b, 'my-items', 'My Items', '/my-items', undefined, undefined, { badge: positive(counts.myItemsActionRequiredCount) })
    ];
    if (input.isHost && hasModule(b.set, 'reports')) main.push(entry(b, 'reports', 'Reports', '/reports', undefined));
    groups.push({ id: 'main', entries: main });
    const modules = projectModules(b, counts).filter((item) => input.isHost || item.module !== 'procurement');
    groups.push({ id: 'modules', title: 'Modules', entries: visible(b, modules) });
    if (input.isHost) {
      const admin = [
        entry(b, 'settings', 'Settings', '/settings', 'settings'),
        toolsEntry(b, input.toolPages ?? PROJECT_TOOL_PAGES),
        entry(b, 'permissions', 'Permissions', '/permissions', 'permissions')
      ];
      groups.push({ id: 'admin', title: toolsHeading('project'), entries: visible(b, admin) });
    }
  } else if (input.context === 'organisation') {
    const b: Builder = { base: contextBase({ organisationId: input.ids.organisationId }), set: input.orgPermissions, archived: false };
    const main = [entry(b, 'dashboard', 'Organisation Dashboard', '/dashboard', undefined)];
    if (input.isHost && hasModule(b.set, 'reports')) main.push(entry(b, 'reports', 'Reports', '/reports', undefined));
    groups.push({ id: 'main', entries: main });
    groups.push({ id: 'modules', title: 'Modules', entries: visible(b, organisationModules(b, input.organisationAccess)) });
    if (input.isPrimary) {
      const admin = [
        entry(b, 'settings', 'Settings', '/settings', 'settings'),
        input.isHost && toolsEntry(b, input.toolPages ?? ORGANISATION_TOOL_PAGES),
        entry(b, 'permissions', 'Permissions', '/permissions', 'permissions'),
        entry(b, 'user-applications', 'User Applications', '/user-applications', 'user_applications', undefined, {
          badge: positive(input.pendingApplicationsCount)
        })
      ].filter((value): value is SidebarEntry => Boolean(value));
      groups.push({ id: 'admin', title: toolsHeading('organisation'), entries: visible(b, admin) });
    }
  } else if (input.context === 'admin') {
    const b: Builder = { base: '', set: undefined, archived: false };
    groups.push({ id: 'main', entries: [entry(b, 'admin', 'Admin', '/admin', undefined)] });
  } else {
    const b: Builder = { base: '', set: undefined, archived: false };
    groups.push({ id: 'main', entries: [entry(b, 'dashboard', 'My Dashboard', '/dashboard', undefined)] });
  }

  return groups.filter((group) => group.entries.length > 0);
}
