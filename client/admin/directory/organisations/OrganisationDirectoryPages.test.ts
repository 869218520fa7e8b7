// @vitest-environment jsdom
import { fireEvent, render, screen, waitFor, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const apiFetch = vi.hoisted(() => vi.fn<(path: string, init?: RequestInit) => Promise<Response>>());
const invalidate = vi.hoisted(() => vi.fn(async () => {}));
const showSuccess = vi.hoisted(() => vi.fn());
const showError = vi.hoisted(() => vi.fn());
const showInfo = vi.hoisted(() => vi.fn());
vi.mock('$app/state', () => ({ page: { url: new URL('https://app.test/o1/directory') } }));
vi.mock('$app/navigation', () => ({ goto: vi.fn(async () => {}), invalidate }));
vi.mock('$foundation/api/fetch', () => ({ apiFetch }));
vi.mock('$foundation/api/messages', async (original) => ({
  ...(await original<typeof import('$foundation/api/messages')>()),
  showSuccess,
  showError,
  showInfo
}));

const { default: OrganisationDirectoryPage } = await import('./OrganisationDirectoryPage.svelte');
const { default: AddToOrganisationPage } = await import('./AddToOrganisationPage.svelte');

const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status });
const ALL = { directory: ['can_view_directory', 'can_add_people', 'can_remove_people'] };

const USERS = [
  { id: 'u1', firstName: 'Olivia', lastName: 'Chen', email: 'olivia@x.example', permissionTemplateName: 'Administrator', dateCreated: '2026-03-03' },
  { id: 'u2', firstName: 'Marcus', lastName: 'Reid', email: 'marcus@x.example' }
];

const CANDIDATES = [
  { id: 'c1', firstName: 'Priya', lastName: 'Nair', email: 'priya@x.example', activeOrganisation: { name: 'Volt' }, memberships: [{ organisationName: 'Volt' }] },
  { id: 'c2', firstName: 'Tom', lastName: 'Walsh', email: 'tom@x.example' }
];

const sent = () =>
  apiFetch.mock.calls
    .filter(([path]) => path.startsWith('/api/directory/'))
    .map(([path, init]) => [init?.method, path, init?.body ? JSON.parse(String(init.body)) : undefined]);

/** The saved views of the register answer empty; a directory write answers `body`. */
function serve(body: unknown, status = 200) {
  apiFetch.mockImplementation(async (path) => (path.startsWith('/api/directory/') ? json(body, status) : json({ success: true, data: [] })));
}

beforeEach(() => serve({ success: false }, 500));

afterEach(() => {
  vi.clearAllMocks();
  document.body.innerHTML = '';
});

describe('the organisation directory', () => {
  it('lists the users with their template and offers adding existing people', async () => {
    render(OrganisationDirectoryPage, { organisationId: 'o1', users: USERS, permissions: ALL });
    expect(await screen.findByRole('button', { name: 'Olivia Chen' })).toBeTruthy();
    expect(screen.getByRole('cell', { name: 'Administrator' })).toBeTruthy();
    expect(screen.getByRole('cell', { name: 'No template' })).toBeTruthy();
    expect(screen.getByRole('link', { name: 'Add Existing Person' }).getAttribute('href')).toBe('/o1/directory/add');
  });

  it('offers nothing to change to someone who may only look', async () => {
    render(OrganisationDirectoryPage, { organisationId: 'o1', users: USERS, permissions: { directory: ['can_view_directory'] } });
    await screen.findByRole('button', { name: 'Olivia Chen' });
    expect(screen.queryByRole('link', { name: 'Add Existing Person' })).toBeNull();
  });

  it('reloads the list after a removal, also when the service refused it', async () => {
    serve({ success: false, message: 'The last administrator cannot leave' }, 400);
    render(OrganisationDirectoryPage, { organisationId: 'o1', users: USERS, permissions: ALL });
    await fireEvent.pointerDown(await screen.findByRole('button', { name: 'Actions for Olivia Chen' }), { button: 0, pointerType: 'mouse' });
    await fireEvent.click(await screen.findByRole('menuitem', { name: 'Remove from Organisation' }));
    const dialog = await screen.findByRole('dialog', { name: 'Remove from Organisation' });
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Remove' }));
    await waitFor(() => expect(invalidate).toHaveBeenCalledWith('app:users'));
    expect(showError).toHaveBeenCalledWith('The last administrator cannot leave');
    expect(sent()).toEqual([['DELETE', '/api/directory/organisations/o1/users/u1', undefined]]);
  });

  it('keeps the list it had when a reload brings none', async () => {
    const view = render(OrganisationDirectoryPage, { organisationId: 'o1', users: USERS, permissions: ALL });
    await screen.findByRole('button', { name: 'Olivia Chen' });
    await view.rerender({ organisationId: 'o1', users: undefined, permissions: ALL });
    expect(screen.getByRole('button', { name: 'Olivia Chen' })).toBeTruthy();
  });
});

describe('adding existing people to the organisation', () => {
  it('asks for a selection before adding the selected', async () => {
    render(AddToOrganisationPage, { organisationId: 'o1', users: CANDIDATES, permissions: ALL });
    await screen.findByRole('cell', { name: 'priya@x.example' });
    await fireEvent.click(screen.getByRole('button', { name: 'Add Selected' }));
    expect(showError).toHaveBeenCalledWith('Please select at least one user to add');
    expect(sent()).toEqual([]);
  });

  it('adds one user by id and marks the row', async () => {
    serve({ type: 'success', message: 'ok' });
    render(AddToOrganisationPage, { organisationId: 'o1', users: CANDIDATES, permissions: ALL });
    await fireEvent.click(await screen.findByRole('button', { name: 'Add Priya Nair' }));
    await waitFor(() => expect(showSuccess).toHaveBeenCalledWith('User added to organisation successfully'));
    expect(sent()).toEqual([['POST', '/api/directory/organisations/o1/users/add', { userId: 'c1' }]]);
    expect(screen.getByText('Added')).toBeTruthy();
    expect(invalidate).toHaveBeenCalledWith('app:users');
  });

  it('adds the selection in one request', async () => {
    serve({ type: 'success' });
    render(AddToOrganisationPage, { organisationId: 'o1', users: CANDIDATES, permissions: ALL });
    await fireEvent.click(await screen.findByRole('checkbox', { name: 'Select all rows' }));
    await fireEvent.click(screen.getByRole('button', { name: 'Add Selected (2)' }));
    await waitFor(() => expect(showSuccess).toHaveBeenCalledWith('Users added to organisation successfully'));
    expect(sent()[0][2]).toEqual({ userIds: expect.arrayContaining(['c1', 'c2']) });
  });

  it('passes the service’s information on as information', async () => {
    serve({ type: 'info', message: 'Priya is already a member' });
    render(AddToOrganisationPage, { organisationId: 'o1', users: CANDIDATES, permissions: ALL });
    await fireEvent.click(await screen.findByRole('button', { name: 'Add Priya Nair' }));
    await waitFor(() => expect(showInfo).toHaveBeenCalledWith('Priya is already a member'));
    expect(showSuccess).not.toHaveBeenCalled();
  });
});
