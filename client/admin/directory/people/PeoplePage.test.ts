// @vitest-environment jsdom
import { fireEvent, render, screen, waitFor, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const address = vi.hoisted(() => ({ url: new URL('https://app.test/o1/p1/directory/people') }));
const goto = vi.hoisted(() =>
  vi.fn(async (target: string) => {
    address.url = new URL(target, address.url);
  })
);
const apiFetch = vi.hoisted(() => vi.fn<(path: string, init?: RequestInit) => Promise<Response>>());
const toasts = vi.hoisted(() => ({ showError: vi.fn(), showSuccess: vi.fn() }));
vi.mock('$app/state', () => ({
  page: {
    get url() {
      return address.url;
    }
  }
}));
vi.mock('$app/navigation', () => ({ goto }));
vi.mock('$foundation/api/fetch', () => ({ apiFetch }));
vi.mock('$foundation/api/messages', async (original) => ({
  ...(await original<typeof import('$foundation/api/messages')>()),
  ...toasts
}));

const { default: PeoplePage } = await import('./PeoplePage.svelte');

const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status });

const ADA = {
  id: 'u1',
  organisationUserId: 'm1',
  firstName: 'Ada',
  lastName: 'Lovelace',
  email: 'ada@example.com',
  jobTitle: 'Engineer',
  organisation: { id: 'o2', name: 'Volt Electrical', avatarUrl: 'Building', discipline: 'electrical_engineer' },
  organisationUserStatus: 'pending',
  permissionTemplateName: 'Subcontractor',
  dateCreated: '2026-03-03'
};
const BOB = { id: 'u2', organisationUserId: 'm2', firstName: 'Bob', lastName: 'Builder', email: 'bob@example.com', dateCreated: '2026-01-10' };
const WORKER = { id: 'w1', firstName: 'Wes', lastName: 'Worker', email: 'wes@example.com', isInductionWorker: true };

let directory: Record<string, unknown>;
let deleteStatus: Record<string, number>;

function serve(path: string, init?: RequestInit): Response {
  if (path === '/api/project/o1/p1/directory/people') return json({ success: true, directory });
  if (path.startsWith('/api/data-table-presets')) return json({ success: true, data: [] });
  const removal = /^\/api\/directory\/p1\/users\/(.+)$/.exec(path);
  if (removal && init?.method === 'DELETE') {
    const status = deleteStatus[removal[1]] ?? 200;
    return json({ success: status === 200 }, status);
  }
  return json({ success: false }, 404);
}

const ALL_RIGHTS = { directory: ['can_view_directory', 'can_add_people', 'can_remove_people'] };

function open(props: Record<string, unknown> = {}) {
  return render(PeoplePage, { organisationId: 'o1', projectId: 'p1', permissions: ALL_RIGHTS, project: {}, ...props });
}

const peopleLoads = () => apiFetch.mock.calls.filter(([path]) => path === '/api/project/o1/p1/directory/people').length;
const rowOf = (name: string) => screen.getByRole('button', { name }).closest('tr') as HTMLElement;

beforeEach(() => {
  address.url = new URL('https://app.test/o1/p1/directory/people');
  directory = {
    users: [ADA, BOB],
    inductionWorkers: [],
    inductionStatuses: { m1: { status: 'awaiting_induction' } },
    projectPermissionTemplates: [{ id: 't1', name: 'Subcontractor' }],
    organisations: [{ id: 'o2', name: 'Volt Electrical' }]
  };
  deleteStatus = {};
  apiFetch.mockImplementation(async (path, init) => serve(path, init));
  sessionStorage.clear();
});

afterEach(() => {
  apiFetch.mockReset();
  goto.mockClear();
  toasts.showError.mockReset();
  toasts.showSuccess.mockReset();
  document.body.innerHTML = '';
});

describe('the people page', () => {
  it('lists the project’s people with their organisation, template, joined date and induction status', async () => {
    open();
    expect(screen.getByRole('heading', { name: 'People' })).toBeTruthy();
    const ada = within(await screen.findByRole('button', { name: 'Ada Lovelace' }).then((button) => button.closest('tr') as HTMLElement));
    expect(ada.getByText('ada@example.com')).toBeTruthy();
    expect(ada.getByText('Volt Electrical')).toBeTruthy();
    expect(ada.getByText('Pending Org Approval')).toBeTruthy();
    expect(ada.getByText('Electrical Engineer')).toBeTruthy();
    expect(ada.getByText('3 Mar 2026')).toBeTruthy();
    expect(ada.getByText('Awaiting Induction')).toBeTruthy();
    const bob = within(rowOf('Bob Builder'));
    expect(bob.getByText('No Organisation')).toBeTruthy();
    expect(bob.getByText('No template')).toBeTruthy();
    expect(bob.getByLabelText('No induction status')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Create Account' })).toBeTruthy();
  });

  it('searches organisation and template names as well as names', async () => {
    address.url = new URL('https://app.test/o1/p1/directory/people?search=volt');
    open();
    expect(await screen.findByRole('button', { name: 'Ada Lovelace' })).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Bob Builder' })).toBeNull();
  });

  it.each([
    ['an archived project, whatever the rights', ALL_RIGHTS, { archivedAt: '2026-01-01T00:00:00Z' }, false, false],
    ['rights without adding', { directory: ['can_view_directory', 'can_remove_people'] }, {}, false, true],
    ['rights without removing', { directory: ['can_view_directory', 'can_add_people'] }, {}, true, false]
  ])('offers only what is allowed: %s', async (_, permissions, project, canAdd, canRemove) => {
    open({ permissions, project });
    await screen.findByRole('button', { name: 'Ada Lovelace' });
    expect(screen.queryByRole('button', { name: 'Create Account' }) !== null).toBe(canAdd);
    expect(screen.queryByRole('link', { name: 'Add Existing People' }) !== null).toBe(canAdd);
    expect(screen.queryAllByRole('checkbox', { name: 'Select row' }).length > 0).toBe(canRemove);
    await fireEvent.pointerDown(screen.getByRole('button', { name: 'Actions for Ada Lovelace' }), { button: 0, pointerType: 'mouse' });
    expect(await screen.findByRole('menuitem', { name: 'View Details' })).toBeTruthy();
    expect(screen.queryByRole('menuitem', { name: 'Remove from Project' }) !== null).toBe(canRemove);
  });

  it('shows no access without the directory', async () => {
    open({ permissions: { documents: ['can_view_documents'] } });
    expect(screen.getByRole('heading', { name: 'No access to the directory' })).toBeTruthy();
    expect(apiFetch).not.toHaveBeenCalled();
  });

  it('adds induction workers only while "Show Inducted Workers" is on, inducted and without actions', async () => {
    open();
    await screen.findByRole('button', { name: 'Ada Lovelace' });
    expect(screen.queryByLabelText('Show Inducted Workers')).toBeNull();
    document.body.innerHTML = '';

    directory = { ...directory, inductionWorkers: [WORKER] };
    open();
    await screen.findByRole('button', { name: 'Ada Lovelace' });
    expect(screen.queryByRole('button', { name: 'Wes Worker' })).toBeNull();
    await fireEvent.click(screen.getByLabelText('Show Inducted Workers'));
    const worker = within(rowOf('Wes Worker'));
    expect(worker.getByText('Site Worker')).toBeTruthy();
    expect(worker.getByText('Inducted')).toBeTruthy();
    expect(worker.queryByRole('button', { name: /Actions for/ })).toBeNull();
  });

  it('removes the selected people in parallel, and after a partial failure shows the list as it really is', async () => {
    deleteStatus = { u2: 500 };
    open();
    await screen.findByRole('button', { name: 'Ada Lovelace' });
    for (const name of ['Ada Lovelace', 'Bob Builder']) await fireEvent.click(within(rowOf(name)).getByRole('checkbox', { name: 'Select row' }));
    await fireEvent.click(screen.getByRole('button', { name: 'Remove (2)' }));
    const dialog = await screen.findByRole('dialog', { name: 'Remove People from Project' });
    expect(peopleLoads()).toBe(1);

    directory = { ...directory, users: [BOB] };
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Remove' }));
    await waitFor(() => expect(toasts.showError).toHaveBeenCalledWith('Failed to delete users'));
    const deletes = apiFetch.mock.calls.filter(([, init]) => init?.method === 'DELETE').map(([path]) => path);
    expect(deletes).toEqual(['/api/directory/p1/users/u1', '/api/directory/p1/users/u2']);
    await waitFor(() => expect(screen.queryByRole('button', { name: 'Ada Lovelace' })).toBeNull());
    expect(peopleLoads()).toBe(2);
    expect(screen.getByRole('button', { name: 'Bob Builder' })).toBeTruthy();
    expect(toasts.showSuccess).not.toHaveBeenCalled();
  });

  it('shows a success text from the address only when the page set it, and drops the parameter either way', async () => {
    sessionStorage.setItem('ostrel-directory-success', JSON.stringify(['User added to project successfully']));
    address.url = new URL('https://app.test/o1/p1/directory/people?success=User+added+to+project+successfully&page=1');
    open();
    await waitFor(() => expect(toasts.showSuccess).toHaveBeenCalledWith('User added to project successfully'));
    expect(goto).toHaveBeenCalledWith('/o1/p1/directory/people?page=1', expect.objectContaining({ replaceState: true }));
    document.body.innerHTML = '';

    toasts.showSuccess.mockReset();
    goto.mockClear();
    address.url = new URL('https://app.test/o1/p1/directory/people?success=Your+password+expired%2C+call+0400+000+000');
    open();
    await waitFor(() => expect(goto).toHaveBeenCalledWith('/o1/p1/directory/people', expect.objectContaining({ replaceState: true })));
    expect(toasts.showSuccess).not.toHaveBeenCalled();
  });

  it('goes from "Create Account" to the organisation wizard through "Create a new one"', async () => {
    open();
    await fireEvent.click(await screen.findByRole('button', { name: 'Create Account' }));
    const dialog = await screen.findByRole('dialog', { name: 'Create Account' });
    expect(within(dialog).getByRole('option', { name: 'Volt Electrical' })).toBeTruthy();
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Create a new one' }));
    expect(await screen.findByRole('dialog', { name: 'Create Organisation' })).toBeTruthy();
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Create Account' })).toBeNull());
  });

  it('opens a person’s panel for ?userId= and for the view-user event', async () => {
    address.url = new URL('https://app.test/o1/p1/directory/people?userId=u1');
    open();
    const panel = await screen.findByRole('dialog', { name: 'Ada Lovelace' });
    expect(within(panel).getByText('Subcontractor')).toBeTruthy();
    expect(within(panel).getByText('Awaiting Induction')).toBeTruthy();
    await waitFor(() => expect(goto).toHaveBeenCalledWith('/o1/p1/directory/people', expect.objectContaining({ replaceState: true })));
    await fireEvent.click(within(panel).getByRole('button', { name: 'Close' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());

    window.dispatchEvent(new CustomEvent('view-user', { detail: 'u2' }));
    expect(await screen.findByRole('dialog', { name: 'Bob Builder' })).toBeTruthy();
  });
});
