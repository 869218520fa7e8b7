// @vitest-environment jsdom
import { fireEvent, render, screen, waitFor, within } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';

const showSuccess = vi.hoisted(() => vi.fn());
const showError = vi.hoisted(() => vi.fn());
vi.mock('$foundation/api/messages', async (original) => ({
  ...(await original<typeof import('$foundation/api/messages')>()),
  showSuccess,
  showError
}));

const { default: WorkflowPanel } = await import('./WorkflowPanel.svelte');
import type { WorkflowDecision, WorkflowInstance } from './types';

const participant = (userId: string, userName: string, responseStatus: 'approved' | 'rejected' | null = null) => ({
  userId,
  userName,
  hasResponded: responseStatus !== null,
  responseStatus,
  responseDate: responseStatus ? '2026-03-03T01:00:00Z' : null
});

function instance(currentStep: number, fields: Partial<WorkflowInstance> = {}): WorkflowInstance {
  const names = ['Review', 'Check', 'Sign-off'];
  return {
    id: 'w1',
    status: 'active',
    templateName: 'Claim approval',
    steps: names.map((name, index) => ({
      id: `s${index + 1}`,
      order: index + 1,
      name,
      status: index + 1 < currentStep ? 'completed' : index + 1 === currentStep ? 'in_progress' : 'pending',
      participants: [participant(`u${index + 1}`, ['Olivia Chen', 'Marcus Reid', 'Priya Nair'][index], index + 1 < currentStep ? 'approved' : null)]
    })),
    totalSteps: 3,
    currentStep,
    userActiveStepId: `s${currentStep}`,
    userCanAct: true,
    activities: [],
    ...fields
  };
}

afterEach(() => {
  vi.clearAllMocks();
  document.body.innerHTML = '';
});

const actions = () => screen.queryAllByRole('button', { name: /^(Approve|Reject)$/ });

describe('the workflow panel', () => {
  it('shows the steps, responses, progress and an empty history', () => {
    render(WorkflowPanel, { workflow: instance(2), onDecide: vi.fn() });
    expect(screen.getByText('1 / 3')).toBeTruthy();
    const first = within(screen.getByRole('list', { name: 'Participants of step 1' }));
    expect(first.getByText('Approved')).toBeTruthy();
    expect(within(screen.getByRole('list', { name: 'Participants of step 2' })).getByText('Pending')).toBeTruthy();
    expect(within(screen.getByRole('list', { name: 'Participants of step 3' })).queryByText('Pending')).toBeNull();
    expect(screen.getByRole('heading', { name: 'Activity History (0)' })).toBeTruthy();
    expect(screen.getByText('No workflow activity yet.')).toBeTruthy();
  });

  it('lists activities with their quoted comments', () => {
    const activities = [
      { id: 'a1', action: 'responded', description: 'Approved step 1: Review', metadata: { comments: 'Quantities checked' }, user: { name: 'Olivia Chen', email: 'o@x' }, dateCreated: '2026-03-03T01:00:00Z' }
    ];
    render(WorkflowPanel, { workflow: instance(2, { activities }), onDecide: vi.fn() });
    expect(screen.getByRole('heading', { name: 'Activity History (1)' })).toBeTruthy();
    expect(screen.getByText('“Quantities checked”')).toBeTruthy();
  });

  it.each([
    ['a user who may act on an active workflow', {}, 2],
    ['a user who may not act', { userCanAct: false }, 0],
    ['a completed workflow', { status: 'completed' }, 0],
    ['a cancelled workflow', { status: 'cancelled' }, 0]
  ])('offers decisions only to %s', (_, fields, count) => {
    render(WorkflowPanel, { workflow: instance(2, fields), onDecide: vi.fn() });
    expect(actions()).toHaveLength(count);
  });

  it('approves with comments and shows the new instance', async () => {
    const onDecide = vi.fn(async (_: WorkflowDecision) => instance(3));
    render(WorkflowPanel, { workflow: instance(2), onDecide });
    await fireEvent.click(screen.getByRole('button', { name: 'Approve' }));
    const dialog = await screen.findByRole('dialog', { name: 'Confirm Approval' });
    await fireEvent.input(within(dialog).getByLabelText('Comments (optional)'), { target: { value: ' Looks right ' } });
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Approve' }));
    await waitFor(() => expect(showSuccess).toHaveBeenCalledWith('Step approved successfully'));
    expect(onDecide).toHaveBeenCalledWith({ action: 'approved', stepId: 's2', comments: 'Looks right' });
    expect(screen.getByText('2 / 3')).toBeTruthy();
  });

  it('rejects without a revert step by sending no revertToStep', async () => {
    const onDecide = vi.fn(async (_: WorkflowDecision) => instance(2, { status: 'cancelled', userCanAct: false }));
    render(WorkflowPanel, { workflow: instance(2), onDecide });
    await fireEvent.click(screen.getByRole('button', { name: 'Reject' }));
    const dialog = await screen.findByRole('dialog', { name: 'Confirm Rejection' });
    const confirm = within(dialog).getByRole('button', { name: 'Reject' }) as HTMLButtonElement;
    expect(confirm.disabled).toBe(true);
    await fireEvent.input(within(dialog).getByLabelText('Reason for rejection'), { target: { value: 'Wrong rates' } });
    await fireEvent.click(confirm);
    await waitFor(() => expect(onDecide).toHaveBeenCalledTimes(1));
    const decision = onDecide.mock.calls[0][0];
    expect(decision).toEqual({ action: 'rejected', stepId: 's2', comments: 'Wrong rates' });
    expect('revertToStep' in decision).toBe(false);
    await waitFor(() => expect(actions()).toHaveLength(0));
  });

  it('sends the chosen revert step, offering only the steps below the current one', async () => {
    const onDecide = vi.fn(async (_: WorkflowDecision) => instance(1));
    render(WorkflowPanel, { workflow: instance(3), onDecide });
    await fireEvent.click(screen.getByRole('button', { name: 'Reject' }));
    const dialog = await screen.findByRole('dialog', { name: 'Confirm Rejection' });
    const select = within(dialog).getByLabelText('Revert to step (optional)') as HTMLSelectElement;
    expect([...select.options].map((option) => option.text)).toEqual(['Cancel workflow (no revert)', 'Step 1: Review', 'Step 2: Check']);
    await fireEvent.input(within(dialog).getByLabelText('Reason for rejection'), { target: { value: 'Redo' } });
    await fireEvent.change(select, { target: { value: '1' } });
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Reject' }));
    await waitFor(() => expect(onDecide).toHaveBeenCalledWith({ action: 'rejected', stepId: 's3', comments: 'Redo', revertToStep: 1 }));
  });

  it('at step 1 offers only cancelling', async () => {
    render(WorkflowPanel, { workflow: instance(1), onDecide: vi.fn() });
    await fireEvent.click(screen.getByRole('button', { name: 'Reject' }));
    const dialog = await screen.findByRole('dialog', { name: 'Confirm Rejection' });
    const select = within(dialog).getByLabelText('Revert to step (optional)') as HTMLSelectElement;
    expect([...select.options].map((option) => option.text)).toEqual(['Cancel workflow (no revert)']);
  });

  it('shows the service’s words when a decision is refused and keeps the dialog open', async () => {
    const onDecide = vi.fn(async () => {
      throw new Error('This step is not active');
    });
    render(WorkflowPanel, { workflow: instance(2), onDecide });
    await fireEvent.click(screen.getByRole('button', { name: 'Approve' }));
    const dialog = await screen.findByRole('dialog', { name: 'Confirm Approval' });
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Approve' }));
    await waitFor(() => expect(showError).toHaveBeenCalledWith('This step is not active'));
    expect(screen.getByRole('dialog', { name: 'Confirm Approval' })).toBeTruthy();
  });
});
