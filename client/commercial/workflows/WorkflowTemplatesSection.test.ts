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

const { default: WorkflowTemplatesSection } = await import('./WorkflowTemplatesSection.svelte');
import type { WorkflowTemplate } from './types';

const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status });

const template = (id: string, name: string, fields: Partial<WorkflowTemplate> = {}): WorkflowTemplate => ({
  id,
  name,
  description: null,
  templateType: 'progress_claim',
  organisationId: 'o1',
  projectId: null,
  steps: [{ id: `${id}-s1`, name: 'Review', description: null, order: 1, reviewers: [], isRequired: true, allowParallel: false }],
  ...fields
});

const activations = () =>
  apiFetch.mock.calls.filter(([path]) => path === '/api/workflows/templates/activate').map(([, init]) => JSON.parse(String(init?.body)));

let refuse: string[] = [];
beforeEach(() => {
  refuse = [];
  apiFetch.mockImplementation(async (path, init) => {
    if (path === '/api/workflows/templates/activate') {
      const { workflowTemplateId } = JSON.parse(String(init?.body));
      return refuse.includes(workflowTemplateId) ? json({ success: false, message: 'No' }, 403) : json({ success: true });
    }
    if (init?.method === 'DELETE') return json({ success: true });
    return json({ success: false }, 500);
  });
});

afterEach(() => {
  vi.clearAllMocks();
  document.body.innerHTML = '';
});

function show(props: Record<string, unknown> = {}) {
  const onChanged = vi.fn();
  render(WorkflowTemplatesSection, {
    organisationId: 'o1',
    projectId: 'p1',
    templateType: 'progress_claim',
    templates: [],
    orgTemplates: [],
    canManage: true,
    onChanged,
    ...props
  });
  return onChanged;
}

describe('the workflow templates section', () => {
  it('shows the empty state of its type', () => {
    show({ templateType: 'variation' });
    expect(screen.getByRole('heading', { name: 'Variation Workflow Templates' })).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'No Variation Workflow Templates' })).toBeTruthy();
  });

  it('lists only templates of its type', () => {
    show({ templates: [template('t1', 'Claims', { projectId: 'p1' }), template('t2', 'Variations', { projectId: 'p1', templateType: 'variation' })] });
    expect(screen.getByRole('heading', { name: 'Claims' })).toBeTruthy();
    expect(screen.queryByRole('heading', { name: 'Variations' })).toBeNull();
  });

  it('activates all: one request per template not yet on, and counts failures', async () => {
    refuse = ['t3'];
    const onChanged = show({
      orgTemplates: [template('t1', 'Alpha', { isActive: true }), template('t2', 'Beta', { isActive: false }), template('t3', 'Gamma')]
    });
    await fireEvent.click(screen.getByRole('button', { name: 'Activate All' }));
    await waitFor(() => expect(showError).toHaveBeenCalledWith('Failed to activate 1 workflow template'));
    expect(activations()).toEqual([
      { workflowTemplateId: 't2', projectId: 'p1', isActive: true },
      { workflowTemplateId: 't3', projectId: 'p1', isActive: true }
    ]);
    expect(onChanged).toHaveBeenCalledTimes(1);
  });

  it('switches one organisation template off for the project', async () => {
    const onChanged = show({ orgTemplates: [template('t1', 'Alpha', { isActive: true })] });
    await fireEvent.click(screen.getByRole('switch', { name: 'Use Alpha in this project' }));
    await waitFor(() => expect(showSuccess).toHaveBeenCalledWith('Workflow template deactivated for this project'));
    expect(activations()).toEqual([{ workflowTemplateId: 't1', projectId: 'p1', isActive: false }]);
    expect(onChanged).toHaveBeenCalled();
  });

  it('deletes a template after confirmation', async () => {
    const onChanged = show({ templates: [template('t1', 'Claims', { projectId: 'p1' })] });
    await fireEvent.click(screen.getByRole('button', { name: 'Delete Claims' }));
    const dialog = await screen.findByRole('dialog', { name: 'Delete Workflow Template' });
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Delete' }));
    await waitFor(() => expect(showSuccess).toHaveBeenCalledWith('Workflow template deleted successfully'));
    expect(apiFetch).toHaveBeenCalledWith('/api/workflows/templates/t1', expect.objectContaining({ method: 'DELETE' }));
    expect(onChanged).toHaveBeenCalled();
  });

  it('offers no changes without the right to manage', () => {
    show({ canManage: false, templates: [template('t1', 'Claims', { projectId: 'p1' })], orgTemplates: [template('t2', 'Alpha')] });
    expect(screen.queryByRole('button', { name: 'Create Template' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Delete Claims' })).toBeNull();
    expect((screen.getByRole('switch', { name: 'Use Alpha in this project' }) as HTMLButtonElement).disabled).toBe(true);
  });
});
