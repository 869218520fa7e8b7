// @vitest-environment jsdom
import { fireEvent, render, screen, within } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import ApprovalsPage from './ApprovalsPage.svelte';
import type { ApprovalEntry } from './types';

const entry = (id: string, ready: boolean, fields: Partial<ApprovalEntry> = {}): ApprovalEntry => ({
  id,
  instanceId: `w-${id}`,
  recordKind: 'contract',
  workflowStatus: 'Step 1 of 2: Review',
  workflowParticipants: ['Olivia Chen'],
  submittedAt: '2026-03-03T01:00:00Z',
  isReadyForAction: ready,
  isUpcoming: !ready,
  ...fields
});

afterEach(() => {
  document.body.innerHTML = '';
});

function show(tab: 'claims' | 'contracts' | 'variations', data: Record<string, unknown>) {
  const onTabChange = vi.fn();
  render(ApprovalsPage, { organisationId: 'o1', projectId: 'p1', tab, data, onTabChange });
  return onTabChange;
}

describe('the approvals page', () => {
  it('splits the open tab into ready and upcoming, with counts on the tabs', () => {
    show('contracts', {
      contracts: [
        entry('k1', true, { contractNumber: 'SC-001', title: 'Steel', status: 'pending_approval', contractValue: 1250, currency: 'AUD' }),
        entry('k2', false, { contractNumber: 'SC-002' })
      ],
      tabCounts: { claims: 3, contracts: 1, variations: 0 }
    });
    expect(screen.getByRole('tab', { name: /Claims\s*3/ })).toBeTruthy();
    const ready = screen.getByRole('table', { name: 'Ready for Your Action (1)' });
    expect(within(ready).getByRole('link', { name: 'SC-001 · Steel' }).getAttribute('href')).toBe('/o1/p1/contracts/k1');
    expect(within(ready).getByText('Pending Approval')).toBeTruthy();
    expect(within(ready).getByText('$1,250.00')).toBeTruthy();
    expect(within(screen.getByRole('table', { name: 'Upcoming in Your Queue (1)' })).getByText('SC-002')).toBeTruthy();
  });

  it('shows the empty state of a tab with nothing queued', () => {
    show('claims', { claims: [] });
    expect(screen.getByRole('heading', { name: 'No claims to review' })).toBeTruthy();
    expect(screen.getByText("You don't have any progress claims awaiting your approval at the moment.")).toBeTruthy();
  });

  it('opens the organisation card from a company', async () => {
    show('variations', {
      variations: [entry('v1', true, { contractedCompany: { id: 'org2', name: 'Steel Co' } })],
      organisations: { org2: { id: 'org2', name: 'Steel Co Pty Ltd', phone: '02 9999 0000' } }
    });
    await fireEvent.click(screen.getByRole('button', { name: 'Steel Co' }));
    const card = await screen.findByRole('dialog', { name: 'Steel Co Pty Ltd' });
    expect(within(card).getByText('02 9999 0000')).toBeTruthy();
  });
});
