// @vitest-environment jsdom
import { fireEvent, render, screen, waitFor, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const apiFetch = vi.hoisted(() => vi.fn<(path: string, init?: RequestInit) => Promise<Response>>());
const toasts = vi.hoisted(() => ({ showError: vi.fn(), showSuccess: vi.fn(), showInfo: vi.fn() }));
vi.mock('$app/state', () => ({ page: { url: new URL('https://app.test/o1/p1/directory/people/add') } }));
vi.mock('$app/navigation', () => ({ goto: vi.fn(async () => {}) }));
vi.mock('$foundation/api/fetch', () => ({ apiFetch }));
vi.mock('$foundation/api/messages', async (original) => ({
  ...(await original<typeof import('$foundation/api/messages')>()),
  ...toasts
}));

const { default: AddPeoplePage } = await import('./AddPeoplePage.svelte');

const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status });

const CANDIDATES = [
  { id: 'u1', organisationUserId: 'm1', firstName: 'Ada', lastName: 'Lovelace', email: 'ada@example.com', jobTitle: 'Engineer', organisation: { name: 'Volt' }, dateCreated: '2026-03-03' },
  { id: 'u2', organisationUserId: 'm2', firstName: 'Bob', lastName: 'Builder', email: 'bob@example.com' },
  { id: 'u3', organisationUserId: 'm3', firstName: 'Cy', lastName: 'Crane', email: 'cy@example.com' }
];

let addReply: { body: unknown; status: number };
let candidateReply: Record<string, unknown>;

function serve(path: string): Response {
  if (path === '/api/project/o1/p1/directory/people/add') return json(candidateReply);
  if (path === '/api/project/o1/p1/directory/people')
    return json({ success: true, directory: { projectPermissionTemplates: [{ id: 't9', name: 'From people' }] } });
  if (path === '/api/directory/p1/users/add') return json(addReply.body, addReply.status);
  if (path.startsWith('/api/data-table-presets')) return json({ success: true, data: [] });
  return json({ success: false }, 404);
}

const ALL_RIGHTS = { directory: ['can_view_directory', 'can_add_people'] };

function open(props: Record<string, unknown> = {}) {
  render(AddPeoplePage, { organisationId: 'o1', projectId: 'p1', permissions: ALL_RIGHTS, project: {}, ...props });
}

const rowOf = (name: string) => screen.getByRole('cell', { name }).closest('tr') as HTMLElement;
const addBodies = () => apiFetch.mock.calls.filter(([path]) => path.endsWith('/users/add')).map(([, init]) => JSON.parse(String(init?.body)));

async function chooseTemplateAndAdd(templateId: string) {
  const dialog = await screen.findByRole('dialog', { name: 'Add to Project' });
  await fireEvent.change(within(dialog).getByLabelText('Permission Template'), { target: { value: templateId } });
  await fireEvent.click(within(dialog).getByRole('button', { name: 'Add to Project' }));
}

beforeEach(() => {
  candidateReply = { success: true, users: CANDIDATES, projectPermissionTemplates: [{ id: 't1', name: 'Subcontractor' }] };
  addReply = { body: { type: 'success', message: 'Added' }, status: 200 };
  apiFetch.mockImplementation(async (path) => serve(path));
});

afterEach(() => {
  apiFetch.mockReset();
  Object.values(toasts).forEach((toast) => toast.mockReset());
  document.body.innerHTML = '';
});

describe('adding existing people', () => {
  it('adds one person with the chosen template and marks the row', async () => {
    open();
    expect(screen.getByRole('heading', { name: 'Add Existing People' })).toBeTruthy();
    await fireEvent.click(await screen.findByRole('button', { name: 'Add Ada Lovelace' }));
    const dialog = await screen.findByRole('dialog', { name: 'Add to Project' });
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Add to Project' }));
    expect(within(dialog).getByText('Permission template is required')).toBeTruthy();
    expect(addBodies()).toEqual([]);

    await chooseTemplateAndAdd('t1');
    await waitFor(() => expect(toasts.showSuccess).toHaveBeenCalledWith('User added to project successfully'));
    expect(addBodies()).toEqual([{ userOrgUserIds: ['m1'], projectPermissionTemplateId: 't1' }]);
    expect(within(rowOf('Ada Lovelace')).getByText('Added')).toBeTruthy();
    expect(within(rowOf('Ada Lovelace')).getByText('ada@example.com')).toBeTruthy();
  });

  it('adds the selection at once', async () => {
    open();
    await screen.findByRole('button', { name: 'Add Ada Lovelace' });
    for (const name of ['Bob Builder', 'Cy Crane']) await fireEvent.click(within(rowOf(name)).getByRole('checkbox', { name: 'Select row' }));
    await fireEvent.click(screen.getByRole('button', { name: 'Add Selected (2)' }));
    await chooseTemplateAndAdd('t1');
    await waitFor(() => expect(toasts.showSuccess).toHaveBeenCalledWith('Users added to project successfully'));
    expect(addBodies()).toEqual([{ userOrgUserIds: ['m2', 'm3'], projectPermissionTemplateId: 't1' }]);
    expect(screen.getAllByText('Added')).toHaveLength(2);
    expect(screen.queryByRole('button', { name: /Add Selected/ })).toBeNull();
  });

  it.each([
    ['information', { body: { type: 'info', message: 'Ada is already on the project' }, status: 200 }, 'showInfo', 'Ada is already on the project'],
    ['a failure', { body: { type: 'error' }, status: 500 }, 'showError', 'Failed to add user(s) to project']
  ] as const)('shows %s and leaves the rows unmarked', async (_, reply, toast, text) => {
    addReply = reply;
    open();
    await fireEvent.click(await screen.findByRole('button', { name: 'Add Ada Lovelace' }));
    await chooseTemplateAndAdd('t1');
    await waitFor(() => expect(toasts[toast]).toHaveBeenCalledWith(text));
    expect(screen.queryByText('Added')).toBeNull();
  });

  it('lists a person in two organisations twice, and once added both rows say so', async () => {
    candidateReply = {
      ...candidateReply,
      users: [CANDIDATES[0], { ...CANDIDATES[0], organisationUserId: 'm4', organisation: { name: 'Builder Co' } }]
    };
    open();
    const buttons = await screen.findAllByRole('button', { name: 'Add Ada Lovelace' });
    expect(buttons).toHaveLength(2);
    await fireEvent.click(buttons[1]);
    await chooseTemplateAndAdd('t1');
    await waitFor(() => expect(screen.getAllByText('Added')).toHaveLength(2));
    expect(addBodies()).toEqual([{ userOrgUserIds: ['m4'], projectPermissionTemplateId: 't1' }]);
  });

  it('takes the templates from the people page’s data when the candidates come without them', async () => {
    candidateReply = { success: true, users: CANDIDATES };
    open();
    await fireEvent.click(await screen.findByRole('button', { name: 'Add Ada Lovelace' }));
    const dialog = await screen.findByRole('dialog', { name: 'Add to Project' });
    expect(within(dialog).getByRole('option', { name: 'From people' })).toBeTruthy();
  });

  it('adds no one to an archived project', async () => {
    open({ project: { archivedAt: '2026-01-01T00:00:00Z' } });
    expect(screen.getByText('This project is archived, so no one can be added to it.')).toBeTruthy();
    expect(screen.queryByRole('table')).toBeNull();
  });
});
