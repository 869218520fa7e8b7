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

const { default: WorkflowTemplateEditor } = await import('./WorkflowTemplateEditor.svelte');
import type { WorkflowTemplate } from './types';

const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status });

const USERS = [
  { id: 'u1', name: 'Olivia Chen', email: 'olivia@x.example', organisationName: 'Northside Builders', avatarUrl: null },
  { id: 'u2', name: 'Marcus Reid', email: 'marcus@x.example', organisationName: null, avatarUrl: null }
];

const ORGANISATION_TEMPLATE: WorkflowTemplate = {
  id: 'org-t1',
  name: 'Standard claim approval',
  description: null,
  templateType: 'progress_claim',
  organisationId: 'o1',
  projectId: null,
  isActive: true,
  steps: [
    { id: 'os1', name: 'Review', description: null, order: 1, reviewers: [], isRequired: true, allowParallel: false },
    { id: 'os2', name: 'Sign-off', description: null, order: 2, reviewers: [], isRequired: true, allowParallel: false }
  ]
};

const posted = () => {
  const call = apiFetch.mock.calls.find(([, init]) => init?.method === 'POST');
  return call ? JSON.parse(String(call[1]?.body)) : undefined;
};

beforeEach(() => {
  apiFetch.mockImplementation(async (path, init) => {
    if ((init?.method ?? 'GET') === 'GET' && path === '/api/projects/p1/users') return json({ success: true, users: USERS });
    if (init?.method === 'POST' && path === '/api/workflows/templates') {
      return json({ success: true, template: { ...JSON.parse(String(init.body)), dateCreated: '2026-03-03' } });
    }
    return json({ success: false, message: 'Unexpected' }, 500);
  });
});

afterEach(() => {
  vi.clearAllMocks();
  document.body.innerHTML = '';
});

function openEditor(props: Record<string, unknown> = {}) {
  const onSaved = vi.fn();
  render(WorkflowTemplateEditor, { open: true, organisationId: 'o1', projectId: 'p1', templateType: 'progress_claim', onSaved, ...props });
  return { dialog: screen.getByRole('dialog', { name: 'Create Workflow Template' }), onSaved };
}

async function pickUser(stepNumber: number, name: string) {
  const trigger = screen.getByRole('button', { name: `Select approvers for step ${stepNumber}` });
  await fireEvent.click(trigger);
  // A closed popover may stay in the document until its exit has run: use the open one.
  const list = await waitFor(() => {
    const open = document.querySelector<HTMLElement>('[data-popover-content][data-state="open"]');
    if (!open) throw new Error('No open user list');
    return within(open).getByRole('list', { name: 'Project users' });
  });
  await fireEvent.click(within(list).getByRole('button', { name: new RegExp(name) }));
  return { close: () => fireEvent.keyDown(list, { key: 'Escape' }) };
}

describe('the workflow template editor', () => {
  it('opens a new template with one empty step', () => {
    const { dialog } = openEditor();
    expect(within(dialog).getAllByPlaceholderText('Step name (e.g., Project Manager Review)')).toHaveLength(1);
    expect(within(dialog).getByText('No approvers added. Select users from the dropdown above.')).toBeTruthy();
  });

  it('takes a chosen approver off when they are clicked again', async () => {
    const { dialog } = openEditor();
    await waitFor(() => expect(apiFetch).toHaveBeenCalledWith('/api/projects/p1/users', expect.anything()));
    await pickUser(1, 'Olivia Chen');
    expect(within(dialog).getByRole('button', { name: 'Remove Olivia Chen from step 1' })).toBeTruthy();
    const again = within(document.querySelector<HTMLElement>('[data-popover-content][data-state="open"]')!).getByRole('button', { name: /Olivia Chen/ });
    expect(again.getAttribute('aria-pressed')).toBe('true');
    await fireEvent.click(again);
    expect(within(dialog).queryByRole('button', { name: 'Remove Olivia Chen from step 1' })).toBeNull();
    expect(within(dialog).getByText('No approvers added. Select users from the dropdown above.')).toBeTruthy();
  });

  it('says what is missing, first things first, and sends nothing', async () => {
    const { dialog } = openEditor();
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Create Template' }));
    expect(within(dialog).getByText('Please enter a template name')).toBeTruthy();
    await fireEvent.input(within(dialog).getByLabelText('Template Name'), { target: { value: 'Claims' } });
    await fireEvent.input(within(dialog).getByLabelText('Step 1 name'), { target: { value: 'Review' } });
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Create Template' }));
    expect(within(dialog).getByText('Please add at least one approver for step 1')).toBeTruthy();
    expect(posted()).toBeUndefined();
  });

  it('builds on an organisation template: its steps, no approvers, saved once each step has one', async () => {
    const { dialog, onSaved } = openEditor({ organisationTemplates: [ORGANISATION_TEMPLATE] });
    await fireEvent.change(within(dialog).getByLabelText('Use Organisation Template (Optional)'), { target: { value: 'org-t1' } });
    expect(within(dialog).getByText('Using organisation template. You can only assign approvers to each step.')).toBeTruthy();
    expect(within(dialog).queryByRole('button', { name: /Remove step/ })).toBeNull();
    await waitFor(() => expect(apiFetch).toHaveBeenCalledTimes(1));
    await (await pickUser(1, 'Olivia Chen')).close();
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Create Template' }));
    expect(within(dialog).getByText('Please add at least one approver for step 2')).toBeTruthy();
    await pickUser(2, 'Marcus Reid');
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Create Template' }));
    await waitFor(() => expect(showSuccess).toHaveBeenCalledWith('Workflow template created successfully'));
    const body = posted();
    expect(body).toMatchObject({ name: 'Standard claim approval', templateType: 'progress_claim', organisationId: 'o1', projectId: 'p1' });
    expect(body.id).toHaveLength(21);
    expect(body.steps.map((step: { order: number; name: string; reviewers: { userId: string }[] }) => [step.order, step.name, step.reviewers.map((r) => r.userId)])).toEqual([
      [1, 'Review', ['u1']],
      [2, 'Sign-off', ['u2']]
    ]);
    expect(body.steps.some((step: { id: string }) => step.id === 'os1' || step.id === 'os2')).toBe(false);
    expect(onSaved).toHaveBeenCalledTimes(1);
  });

  it('shows the service’s words when saving fails', async () => {
    apiFetch.mockImplementation(async () => json({ success: false, message: 'Template name already used' }, 409));
    const { dialog } = openEditor({ projectId: null });
    await fireEvent.input(within(dialog).getByLabelText('Template Name'), { target: { value: 'Claims' } });
    await fireEvent.input(within(dialog).getByLabelText('Step 1 name'), { target: { value: 'Review' } });
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Create Template' }));
    await waitFor(() => expect(showError).toHaveBeenCalledWith('Template name already used'));
    expect(posted().steps[0].reviewers).toEqual([]);
  });
});
