// @vitest-environment jsdom
import { fireEvent, render, screen, waitFor, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const apiFetch = vi.hoisted(() => vi.fn<(path: string, init?: RequestInit) => Promise<Response>>());
const showSuccess = vi.hoisted(() => vi.fn());
const showError = vi.hoisted(() => vi.fn());
vi.mock('$foundation/api/fetch', () => ({ apiFetch }));
vi.mock('$foundation/api/messages', async (original) => ({
  ...(await original<typeof import('$foundation/api/messages')>()),
  showSuccess,
  showError
}));

const { default: DistributionGroupsPage } = await import('./DistributionGroupsPage.svelte');

const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status });

const GROUPS = [
  {
    id: 'g1',
    name: 'Site leads',
    description: 'Daily site updates',
    members: [{ id: 'm1', organisationUserId: 'ou1', firstName: 'Olivia', lastName: 'Chen' }],
    memberCount: 1,
    dateCreated: '2026-03-03'
  }
];

const PEOPLE = [
  { id: 'u1', organisationUserId: 'ou1', firstName: 'Olivia', lastName: 'Chen' },
  { id: 'u2', organisationUserId: 'ou2', firstName: 'Marcus', lastName: 'Reid', email: 'marcus@x.example' },
  { id: 'u3', organisationUserId: 'ou3', firstName: 'Priya', lastName: 'Nair' }
];

const MANAGER = { directory: ['can_view_directory', 'can_add_people'] };
const calls = (method: string) => apiFetch.mock.calls.filter(([, init]) => (init?.method ?? 'GET') === method);

function serve(writes: Record<string, Response> = {}) {
  apiFetch.mockImplementation(async (path, init) => {
    const method = init?.method ?? 'GET';
    if (method === 'GET' && path.endsWith('/directory/distribution-groups')) return json({ success: true, groups: GROUPS });
    if (method === 'GET' && path.endsWith('/directory/people')) return json({ success: true, directory: { users: PEOPLE } });
    return writes[`${method} ${path}`] ?? json({ success: false, error: 'Unexpected' }, 500);
  });
}

async function openPage(props: Record<string, unknown> = {}) {
  render(DistributionGroupsPage, { organisationId: 'o1', projectId: 'p1', permissions: MANAGER, ...props });
  return screen.findByRole('heading', { name: 'Site leads' });
}

async function chooseAction(group: string, action: string) {
  await fireEvent.pointerDown(screen.getByRole('button', { name: `Actions for ${group}` }), { button: 0, pointerType: 'mouse' });
  await fireEvent.click(await screen.findByRole('menuitem', { name: action }));
}

beforeEach(() => serve());

afterEach(() => {
  vi.clearAllMocks();
  document.body.innerHTML = '';
});

describe('the distribution groups page', () => {
  it('lists the groups with their members and counts', async () => {
    await openPage();
    expect(screen.getByText('Daily site updates')).toBeTruthy();
    expect(screen.getByText(/1 member/)).toBeTruthy();
    expect(within(screen.getByRole('list', { name: 'Members of Site leads' })).getByText('Olivia Chen')).toBeTruthy();
  });

  it('refuses a blank name and adds a created group with the service’s words', async () => {
    serve({
      'POST /api/directory/distribution-groups': json({ group: { id: 'g2', name: 'Trades' }, message: 'Group "Trades" created' })
    });
    await openPage();
    await fireEvent.click(screen.getByRole('button', { name: 'Create Distribution Group' }));
    const dialog = await screen.findByRole('dialog', { name: 'Create Distribution Group' });
    expect(within(dialog).getByText('Create a new group to organize recipients for mail composition.')).toBeTruthy();
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Create Group' }));
    expect(within(dialog).getByText('Group name is required')).toBeTruthy();
    expect(calls('POST')).toHaveLength(0);

    await fireEvent.input(within(dialog).getByLabelText('Name'), { target: { value: ' Trades ' } });
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Create Group' }));
    expect(await screen.findByRole('heading', { name: 'Trades' })).toBeTruthy();
    expect(JSON.parse(String(calls('POST')[0][1]?.body))).toEqual({ name: 'Trades', projectId: 'p1', organisationId: 'o1' });
    expect(showSuccess).toHaveBeenCalledWith('Group "Trades" created');
  });

  it('shows the service’s error and keeps the list when a creation is refused', async () => {
    serve({ 'POST /api/directory/distribution-groups': json({ error: 'A group with this name exists' }, 409) });
    await openPage();
    await fireEvent.click(screen.getByRole('button', { name: 'Create Distribution Group' }));
    await fireEvent.input(screen.getByLabelText('Name'), { target: { value: 'Site leads' } });
    await fireEvent.click(screen.getByRole('button', { name: 'Create Group' }));
    await waitFor(() => expect(showError).toHaveBeenCalledWith('A group with this name exists'));
    expect(screen.getAllByRole('heading', { name: 'Site leads' })).toHaveLength(1);
  });

  it('adds the chosen people, offering only those not yet in the group', async () => {
    serve({
      'POST /api/directory/distribution-groups/g1/members': json({
        addedMembers: [{ id: 'm2', organisationUserId: 'ou2', firstName: 'Marcus', lastName: 'Reid' }],
        message: '1 member added'
      })
    });
    await openPage();
    await chooseAction('Site leads', 'Add Members');
    const dialog = await screen.findByRole('dialog', { name: 'Add Members to "Site leads"' });
    await within(dialog).findByText('Marcus Reid');
    expect(within(dialog).queryByText('Olivia Chen')).toBeNull();

    await fireEvent.click(within(dialog).getByRole('button', { name: 'Add 0 Members' }));
    expect(showError).toHaveBeenCalledWith('Please select at least one user');

    await fireEvent.input(within(dialog).getByPlaceholderText('Search users...'), { target: { value: 'marcus' } });
    expect(within(dialog).queryByText('Priya Nair')).toBeNull();
    await fireEvent.click(within(dialog).getByRole('checkbox', { name: /Marcus Reid/ }));
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Add 1 Member' }));

    await waitFor(() => expect(screen.getByText(/2 members/)).toBeTruthy());
    expect(JSON.parse(String(calls('POST')[0][1]?.body))).toEqual({ organisationUserIds: ['ou2'] });
    expect(showSuccess).toHaveBeenCalledWith('1 member added');
  });

  it('removes one member by the member’s id and counts one fewer', async () => {
    serve({ 'DELETE /api/directory/distribution-groups/g1/members': json({ success: true, message: 'Member removed' }) });
    await openPage();
    await fireEvent.click(screen.getByRole('button', { name: 'Remove Olivia Chen from Site leads' }));
    await waitFor(() => expect(screen.getByText(/0 members/)).toBeTruthy());
    expect(JSON.parse(String(calls('DELETE')[0][1]?.body))).toEqual({ memberIds: ['m1'] });
  });

  it('asks before deleting and drops the group once the service agrees', async () => {
    serve({ 'DELETE /api/directory/distribution-groups/g1': json({ success: true, message: 'Deleted' }) });
    await openPage();
    await chooseAction('Site leads', 'Delete');
    const dialog = await screen.findByRole('dialog', { name: 'Delete Distribution Group' });
    expect(within(dialog).getByText('Are you sure you want to delete "Site leads"? This action cannot be undone.')).toBeTruthy();
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Delete' }));
    expect(await screen.findByText('No distribution groups yet')).toBeTruthy();
  });

  it('offers no changes on an archived project', async () => {
    await openPage({ project: { archivedAt: '2026-02-01T00:00:00Z' } });
    expect(screen.queryByRole('button', { name: 'Create Distribution Group' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Actions for Site leads' })).toBeNull();
    expect(screen.queryByRole('button', { name: /Remove Olivia Chen/ })).toBeNull();
  });
});
