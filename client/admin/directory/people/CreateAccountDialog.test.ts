// @vitest-environment jsdom
import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const apiFetch = vi.hoisted(() => vi.fn<(path: string, init?: RequestInit) => Promise<Response>>());
const showError = vi.hoisted(() => vi.fn());
const goto = vi.hoisted(() => vi.fn(async () => {}));
vi.mock('$app/state', () => ({ page: { url: new URL('https://app.test/o1/p1/directory/people?search=ada') } }));
vi.mock('$app/navigation', () => ({ goto }));
vi.mock('$foundation/api/fetch', () => ({ apiFetch }));
vi.mock('$foundation/api/messages', async (original) => ({
  ...(await original<typeof import('$foundation/api/messages')>()),
  showError
}));

const { default: CreateAccountDialog } = await import('./CreateAccountDialog.svelte');

const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status });

const organisations = [
  { id: 'o1', name: 'Builder Co' },
  { id: 'o2', name: 'Volt Electrical', requiresApproval: true }
];
const templates = [{ id: 't1', name: 'Subcontractor' }];

let lookupReply: unknown = { success: true, exists: false, alreadyInProject: false, user: null };
let createReply: { body: unknown; status: number } = { body: { success: true, message: 'Ada added' }, status: 200 };

function serve(path: string): Response {
  if (path.startsWith('/api/directory/lookup-user')) return json(lookupReply);
  if (path === '/api/directory/p1/users/create-and-add') return json(createReply.body, createReply.status);
  return json({ success: false }, 404);
}

function open(props: Record<string, unknown> = {}) {
  const onCreated = vi.fn();
  render(CreateAccountDialog, { open: true, organisationId: 'o1', projectId: 'p1', organisations, templates, onCreated, ...props });
  return { onCreated };
}

const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement | HTMLSelectElement;
const submitButton = () => screen.getByRole('button', { name: 'Add to Project' }) as HTMLButtonElement;

async function type(label: string, value: string) {
  await fireEvent.input(field(label), { target: { value } });
}

async function choose(label: string, value: string) {
  await fireEvent.change(field(label), { target: { value } });
}

beforeEach(() => {
  lookupReply = { success: true, exists: false, alreadyInProject: false, user: null };
  createReply = { body: { success: true, message: 'Ada added' }, status: 200 };
  apiFetch.mockImplementation(async (path) => serve(path));
  sessionStorage.clear();
});

afterEach(() => {
  apiFetch.mockReset();
  showError.mockReset();
  goto.mockClear();
  document.body.innerHTML = '';
});

describe('the Create Account dialog', () => {
  it('is a titled dialog with the labelled fields', () => {
    open();
    expect(screen.getByRole('dialog', { name: 'Create Account' })).toBeTruthy();
    for (const label of ['Email', 'First Name', 'Last Name', 'Job Title', 'Organisation', 'Permission Template']) expect(field(label)).toBeTruthy();
    expect(screen.getByText("Enter user's email to lookup existing users")).toBeTruthy();
  });

  it('allows sending only once e-mail, first name, organisation and template are there', async () => {
    const { onCreated } = open();
    expect(submitButton().disabled).toBe(true);
    await type('Email', 'ada@example.com');
    await type('First Name', 'Ada');
    await choose('Organisation', 'o1');
    expect(submitButton().disabled).toBe(true);
    await choose('Permission Template', 't1');
    expect(submitButton().disabled).toBe(false);

    await fireEvent.click(submitButton());
    await waitFor(() => expect(onCreated).toHaveBeenCalledWith('Ada added'));
    const [, init] = apiFetch.mock.calls.find(([path]) => path.endsWith('/create-and-add'))!;
    expect(JSON.parse(String(init?.body))).toEqual({
      email: 'ada@example.com',
      firstName: 'Ada',
      lastName: '',
      jobTitle: '',
      organisationId: 'o1',
      projectPermissionTemplateId: 't1'
    });
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  });

  it('refuses an address that is not one, with a field message', async () => {
    open();
    await type('Email', 'ada@example');
    await type('First Name', 'Ada');
    await choose('Organisation', 'o1');
    await choose('Permission Template', 't1');
    await fireEvent.click(submitButton());
    expect(screen.getByText('Enter a valid email address')).toBeTruthy();
    expect(apiFetch.mock.calls.some(([path]) => path.endsWith('/create-and-add'))).toBe(false);
  });

  it('fills a found person’s details and says they exist', async () => {
    lookupReply = { success: true, exists: true, alreadyInProject: false, user: { id: 'u9', firstName: 'Ada', lastName: 'Lovelace', jobTitle: 'Engineer' } };
    open();
    await type('Email', 'ada@example.com');
    expect(await screen.findByText('This person already exists, select an organisation to add them', {}, { timeout: 2000 })).toBeTruthy();
    expect(field('First Name').value).toBe('Ada');
    expect(field('Last Name').value).toBe('Lovelace');
    expect(field('Job Title').value).toBe('Engineer');
    expect(apiFetch.mock.calls[0][0]).toBe('/api/directory/lookup-user?email=ada%40example.com&organisationId=o1&projectId=p1');
  });

  it('will not send a person who is already on the project', async () => {
    lookupReply = { success: true, exists: true, alreadyInProject: true, user: { id: 'u9', firstName: 'Ada', lastName: '', jobTitle: '' } };
    open();
    await type('Email', 'ada@example.com');
    expect(await screen.findByText('User is already in this project', {}, { timeout: 2000 })).toBeTruthy();
    await choose('Organisation', 'o1');
    await choose('Permission Template', 't1');
    expect(field('First Name').value).toBe('Ada');
    expect(submitButton().disabled).toBe(true);
  });

  it('keeps the dialog open and shows the service’s words when it refuses', async () => {
    createReply = { body: { success: false, message: 'Organisation is full' }, status: 400 };
    const { onCreated } = open();
    await type('Email', 'ada@example.com');
    await type('First Name', 'Ada');
    await choose('Organisation', 'o1');
    await choose('Permission Template', 't1');
    await fireEvent.click(submitButton());
    await waitFor(() => expect(showError).toHaveBeenCalledWith('Organisation is full'));
    expect(onCreated).not.toHaveBeenCalled();
    expect(screen.getByRole('dialog', { name: 'Create Account' })).toBeTruthy();
  });

  it('on its own reloads the page with a success text the page will recognise', async () => {
    createReply = { body: { success: false, info: true, message: 'Ada is waiting for approval' }, status: 200 };
    open({ onCreated: undefined });
    await type('Email', 'ada@example.com');
    await type('First Name', 'Ada');
    await choose('Organisation', 'o2');
    expect(screen.getByText('Requires Approval')).toBeTruthy();
    await choose('Permission Template', 't1');
    await fireEvent.click(submitButton());
    await waitFor(() =>
      expect(goto).toHaveBeenCalledWith('/o1/p1/directory/people?search=ada&success=Ada+is+waiting+for+approval', { replaceState: true, invalidateAll: true })
    );
    expect(JSON.parse(sessionStorage.getItem('ostrel-directory-success') ?? '[]')).toEqual(['Ada is waiting for approval']);
  });

  it('offers "Create a new one" only when an organisation can be created from here', async () => {
    open();
    expect(screen.queryByRole('button', { name: 'Create a new one' })).toBeNull();
    document.body.innerHTML = '';
    const onCreateOrganisation = vi.fn();
    open({ onCreateOrganisation });
    await fireEvent.click(screen.getByRole('button', { name: 'Create a new one' }));
    expect(onCreateOrganisation).toHaveBeenCalledOnce();
  });
});
