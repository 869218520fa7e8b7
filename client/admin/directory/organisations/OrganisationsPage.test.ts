// @vitest-environment jsdom
import { fireEvent, render, screen, waitFor, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const apiFetch = vi.hoisted(() => vi.fn<(path: string, init?: RequestInit) => Promise<Response>>());
const goto = vi.hoisted(() => vi.fn(async () => {}));
const showSuccess = vi.hoisted(() => vi.fn());
const showError = vi.hoisted(() => vi.fn());
const address = vi.hoisted(() => ({ url: new URL('https://app.test/o1/p1/directory/organisations') }));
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
  showSuccess,
  showError
}));

const { default: OrganisationsPage } = await import('./OrganisationsPage.svelte');

const reply = (status: number, body: unknown) => new Response(JSON.stringify(body), { status });

const ORGANISATIONS = [
  {
    id: 'd1',
    name: 'Volt Electrical',
    discipline: 'electrician',
    businessNumber: '72 118 430 276',
    description: 'Power and lighting',
    logoUrl: 'Building',
    memberCount: 2,
    members: [
      { id: 'u1', firstName: 'Aisha', lastName: 'Patel' },
      { id: 'u2', firstName: 'Tom', lastName: 'Walsh' }
    ],
    dateCreated: '2026-03-03'
  },
  { id: 'd2', name: 'Coastline Concrete', discipline: 'Concrete', createdAt: '2026-01-15' }
];

const READER = { directory: ['can_view_directory'] };
const MANAGER = { directory: ['can_view_directory', 'can_add_people'] };

function serve(status = 200, body: unknown = { success: true, organisations: ORGANISATIONS }) {
  apiFetch.mockImplementation(async (path: string) => (path.startsWith('/api/project/') ? reply(status, body) : reply(200, { success: true, data: [] })));
}

beforeEach(() => {
  address.url = new URL('https://app.test/o1/p1/directory/organisations');
  sessionStorage.clear();
  serve();
});

afterEach(() => {
  vi.clearAllMocks();
  document.body.innerHTML = '';
});

describe('the project organisations page', () => {
  it('lists the project’s organisations with their discipline labels and dates', async () => {
    render(OrganisationsPage, { organisationId: 'o1', projectId: 'p1', permissions: READER });
    expect(await screen.findByRole('cell', { name: 'Volt Electrical' })).toBeTruthy();
    expect(screen.getByRole('cell', { name: 'Electrician' })).toBeTruthy();
    expect(screen.getByRole('cell', { name: 'Concrete' })).toBeTruthy();
    expect(screen.getByRole('cell', { name: '3 Mar 2026' })).toBeTruthy();
    expect(screen.getByRole('cell', { name: '15 Jan 2026' })).toBeTruthy();
    expect(apiFetch).toHaveBeenCalledWith('/api/project/o1/p1/directory/organisations', expect.objectContaining({ method: 'GET' }));
  });

  it.each([
    ['the permission set lacks the directory', { documents: ['can_view_documents'] }, 200],
    ['the service refuses', null, 403]
  ])('shows no access when %s', async (_, permissions, status) => {
    serve(status, { success: false, message: 'Forbidden' });
    render(OrganisationsPage, { organisationId: 'o1', projectId: 'p1', permissions });
    expect(await screen.findByRole('heading', { name: 'No access to the directory' })).toBeTruthy();
    expect(screen.queryByRole('table')).toBeNull();
  });

  it('keeps the page and says nothing of its own when the load fails', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    serve(500, { success: false, message: 'Database is busy' });
    render(OrganisationsPage, { organisationId: 'o1', projectId: 'p1', permissions: READER });
    expect(await screen.findByText('No organisations found.')).toBeTruthy();
    expect(showError).not.toHaveBeenCalled();
  });

  it.each([
    ['a reader', READER, null, false],
    ['someone who may add people', MANAGER, null, true],
    ['someone who may add people to an archived project', MANAGER, { archivedAt: '2026-02-01T00:00:00Z' }, false]
  ])('offers "Create Organisation" to %s', async (_, permissions, project, offered) => {
    render(OrganisationsPage, { organisationId: 'o1', projectId: 'p1', permissions, project });
    await screen.findByRole('cell', { name: 'Volt Electrical' });
    expect(screen.queryByRole('button', { name: 'Create Organisation' }) !== null).toBe(offered);
  });

  it('opens an organisation’s panel from its name', async () => {
    render(OrganisationsPage, { organisationId: 'o1', projectId: 'p1', permissions: READER });
    const link = await screen.findByRole('link', { name: 'Volt Electrical' });
    expect(link.getAttribute('href')).toBe('/o1/p1/directory/organisations?organisationId=d1');
    await fireEvent.click(link);
    const panel = await screen.findByRole('dialog', { name: 'Volt Electrical' });
    expect(within(panel).getByText('Power and lighting')).toBeTruthy();
    expect(within(panel).getByText('72 118 430 276')).toBeTruthy();
    expect(within(panel).getByText('2 members')).toBeTruthy();
    expect(within(panel).getByRole('button', { name: 'Aisha Patel' })).toBeTruthy();
  });

  it('opens the panel an address asks for once the rows are there, and drops the parameter', async () => {
    address.url = new URL('https://app.test/o1/p1/directory/organisations?organisationId=d1&search=volt');
    render(OrganisationsPage, { organisationId: 'o1', projectId: 'p1', permissions: READER });
    expect(await screen.findByRole('dialog', { name: 'Volt Electrical' })).toBeTruthy();
    await waitFor(() => expect(goto).toHaveBeenCalledWith('/o1/p1/directory/organisations?search=volt', expect.objectContaining({ replaceState: true })));
  });

  it('shows a success text only when the page itself set it, and always drops the parameter', async () => {
    address.url = new URL('https://app.test/o1/p1/directory/organisations?success=You+won+a+prize');
    const first = render(OrganisationsPage, { organisationId: 'o1', projectId: 'p1', permissions: READER });
    await screen.findByRole('cell', { name: 'Volt Electrical' });
    await waitFor(() => expect(goto).toHaveBeenCalledWith('/o1/p1/directory/organisations', expect.objectContaining({ replaceState: true })));
    expect(showSuccess).not.toHaveBeenCalled();
    first.unmount();

    sessionStorage.setItem('ostrel-directory-success', JSON.stringify(['Organisation "Volt" created successfully']));
    address.url = new URL('https://app.test/o1/p1/directory/organisations?success=Organisation+%22Volt%22+created+successfully');
    render(OrganisationsPage, { organisationId: 'o1', projectId: 'p1', permissions: READER });
    await waitFor(() => expect(showSuccess).toHaveBeenCalledWith('Organisation "Volt" created successfully'));
  });
});
