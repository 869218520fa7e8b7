// @vitest-environment jsdom
import { fireEvent, render, screen, waitFor, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DetailsData, ScheduleLine } from '$commercial/contracts/types';
import { contractFixture, contractScope, signedInUser, noReferencesReply } from '$commercial/contracts/contracts.testing';
import type { WorkflowInstance } from '$commercial/workflows/types';

const showSuccess = vi.hoisted(() => vi.fn());
const showError = vi.hoisted(() => vi.fn());
vi.mock('$foundation/api/messages', async (original) => ({
  ...(await original<typeof import('$foundation/api/messages')>()),
  showSuccess,
  showError
}));

const updateSchedule = vi.hoisted(() => vi.fn());
const listReferences = vi.hoisted(() => vi.fn());
vi.mock('./api', async (original) => ({ ...(await original<typeof import('./api')>()), updateSchedule, listReferences }));

const { default: DetailsPage } = await import('./DetailsPage.svelte');

const scope = contractScope;

const line = (id: string, quantity: number | null, rate: number | null, totalValue: number | null, order: number): ScheduleLine => ({
  id,
  type: 'item',
  parentId: null,
  itemNumber: String(order + 1),
  description: `Line ${id}`,
  level: 0,
  order,
  quantity,
  rate,
  unitOfMeasure: 'item',
  totalValue
});

function details(fields: Partial<DetailsData> = {}): DetailsData {
  return {
    contract: contractFixture({
      title: 'Earthworks',
      contractType: { id: 't', name: 'Subcontract', prefix: 'SC' },
      contractStatus: { id: 's', name: 'Draft', style: 'secondary' },
      contractedOrganisation: { id: 'org2', name: 'Dirt Movers', logoUrl: null },
      totalContractValue: '8500.00',
      warrantyPeriodMonths: 12,
      paymentTermsDays: 30,
      paymentTerms: 'EOM',
      notes: 'Watch the weather'
    }),
    // The first line's stored total is stale: its quantity is 0, so it counts nothing.
    scheduleItems: [line('a', 0, 100, 5000, 0), line('b', 10, 1000, 10000, 1)],
    attachments: [],
    timeline: [],
    workflowStatus: null,
    permissions: { canEditContract: true, canManageAttachments: true, canViewFinancials: true },
    claimedItemIds: [],
    approvedVariations: [
      { id: 'v1', variationNumber: 'VAR-001', title: 'Rock removal', variationValue: -2000 },
      { id: 'v2', variationNumber: 'VAR-002', title: 'Extra fill', variationValue: 500 }
    ],
    approvedVariationsTotal: -1500,
    costCodes: [],
    costTypes: [],
    taxRates: [],
    userName: signedInUser.name,
    userEmail: signedInUser.email,
    ...fields
  };
}

const figure = (testId: string) => screen.getByTestId(testId);

beforeEach(() => {
  listReferences.mockResolvedValue(noReferencesReply);
});

afterEach(() => {
  vi.clearAllMocks();
  document.body.innerHTML = '';
});

describe('the contract figures', () => {
  it('counts works from quantity × rate and subtracts negative approved variations, shown red with a minus', () => {
    render(DetailsPage, { scope, data: details() });
    expect(figure('contract-works').textContent?.trim()).toBe('$10,000.00');
    const variations = figure('approved-variations');
    expect(variations.textContent?.trim()).toBe('-$1,500.00');
    expect(variations.className).toContain('tone-negative');
    expect(figure('total-contract-value').textContent?.trim()).toBe('$8,500.00');
    expect(screen.getByText('(2 approved variations)')).toBeTruthy();
    const list = within(screen.getByRole('list', { name: 'Approved variations' }));
    expect(list.getByText('VAR-001')).toBeTruthy();
    expect(list.getByText('+$500.00').className).toContain('tone-positive');
  });

  it('shows additions with a plus in green', () => {
    render(DetailsPage, { scope, data: details({ approvedVariations: [], approvedVariationsTotal: 0 }) });
    expect(figure('approved-variations').textContent?.trim()).toBe('+$0.00');
    expect(figure('approved-variations').className).toContain('tone-positive');
    expect(figure('total-contract-value').textContent?.trim()).toBe('$10,000.00');
  });

  it('shows no money to a partner who may not see it', () => {
    const data = details({
      contract: { ...details().contract, totalContractValue: null },
      scheduleItems: [line('a', null, null, null, 0)],
      approvedVariations: [{ id: 'v1', variationNumber: 'VAR-001', title: 'Rock removal', variationValue: null }],
      approvedVariationsTotal: null,
      permissions: { canEditContract: false, canManageAttachments: false, canViewFinancials: false }
    });
    render(DetailsPage, { scope, data });
    for (const id of ['contract-works', 'approved-variations', 'total-contract-value', 'overview-total']) {
      expect(figure(id).textContent?.trim()).toBe('- -');
    }
    expect(screen.queryByRole('button', { name: /^Edit / })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Choose files' })).toBeNull();
  });
});

describe('saving the schedule', () => {
  async function editQuantity(value: string) {
    await fireEvent.click(screen.getByRole('button', { name: 'Edit 2 Line b' }));
    await fireEvent.input(screen.getByRole('textbox', { name: 'Quantity' }), { target: { value } });
    await fireEvent.keyDown(screen.getByRole('textbox', { name: 'Description' }), { key: 'Enter' });
  }

  it('posts every line, takes the reply lines and total, and puts the change on top of the timeline', async () => {
    const saved = [line('a', 0, 100, 0, 0), line('b', 12, 1000, 12000, 1)];
    updateSchedule.mockResolvedValue({ ok: true, status: 200, body: { success: true, scheduleItems: saved, totalContractValue: '10500.00' } });
    const onReload = vi.fn();
    render(DetailsPage, { scope, data: details(), onReload });
    await editQuantity('12');

    await waitFor(() => expect(showSuccess).toHaveBeenCalledWith('Schedule updated'));
    const [sentScope, items] = updateSchedule.mock.calls[0] as [unknown, ScheduleLine[]];
    expect(sentScope).toEqual(scope);
    expect(items.map((item) => [item.id, item.quantity, typeof item.order])).toEqual([
      ['a', 0, 'number'],
      ['b', 12, 'number']
    ]);
    expect(figure('overview-total').textContent?.trim()).toBe('$10,500.00');
    expect(figure('contract-works').textContent?.trim()).toBe('$12,000.00');
    const timeline = within(screen.getByRole('list', { name: 'Contract timeline' }));
    expect(timeline.getByText('Schedule updated')).toBeTruthy();
    expect(timeline.getByText('Olivia Chen')).toBeTruthy();
    expect(onReload).toHaveBeenCalled();
  });

  it('says why a save was refused and goes back to the saved lines', async () => {
    updateSchedule.mockResolvedValue({ ok: false, status: 409, body: { success: false, message: 'Claimed items cannot be deleted' } });
    render(DetailsPage, { scope, data: details() });
    await editQuantity('12');

    await waitFor(() => expect(showError).toHaveBeenCalledWith('Claimed items cannot be deleted'));
    // The editor's own total of the refused change is gone.
    await waitFor(() => expect(screen.queryAllByText(/12,000\.00/)).toHaveLength(0));
    expect(showSuccess).not.toHaveBeenCalled();
  });

  it('falls back to its own words when the request fails', async () => {
    updateSchedule.mockRejectedValue(new Error('offline'));
    vi.spyOn(console, 'error').mockImplementation(() => {});
    render(DetailsPage, { scope, data: details() });
    await editQuantity('3');
    await waitFor(() => expect(showError).toHaveBeenCalledWith('Failed to update schedule'));
  });

  it('cannot be edited in an archived project', () => {
    render(DetailsPage, { scope, data: details(), archived: true });
    expect(screen.queryByRole('button', { name: 'Edit 2 Line b' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Choose files' })).toBeNull();
  });
});

describe('execution approval', () => {
  const workflow: WorkflowInstance = {
    id: 'w1',
    status: 'active',
    templateName: 'Contract execution',
    steps: [{ id: 's1', order: 1, name: 'Director sign-off', status: 'in_progress', participants: [] }],
    totalSteps: 1,
    currentStep: 1,
    userActiveStepId: 's1',
    userCanAct: true,
    activities: []
  } as unknown as WorkflowInstance;

  it('shows the workflow with the contract actions when there is one, and nothing otherwise', () => {
    render(DetailsPage, { scope, data: details({ workflowStatus: workflow }) });
    expect(screen.getByRole('button', { name: 'Approve Contract' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Reject Contract' })).toBeTruthy();
    expect(screen.getByText('Activity History (0)')).toBeTruthy();
    document.body.innerHTML = '';
    render(DetailsPage, { scope, data: details() });
    expect(screen.queryByRole('button', { name: 'Approve Contract' })).toBeNull();
  });
});
