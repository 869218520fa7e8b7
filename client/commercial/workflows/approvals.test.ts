import { describe, expect, it } from 'vitest';
import { findOrganisation, normaliseApprovals, recordHref, splitQueue, statusText, tabFromQuery } from './approvals';
import type { ApprovalEntry } from './types';

const entry = (id: string, isReadyForAction: boolean, isUpcoming: boolean, extra: Partial<ApprovalEntry> = {}): ApprovalEntry => ({
  id,
  instanceId: `w-${id}`,
  recordKind: 'progress_claim',
  workflowStatus: 'Step 1 of 2: Review',
  workflowParticipants: [],
  submittedAt: null,
  isReadyForAction,
  isUpcoming,
  ...extra
});

describe('the approvals queue', () => {
  it('puts a participant of a later step under upcoming, not ready', () => {
    const { ready, upcoming } = splitQueue([entry('c1', true, false), entry('c2', false, true), entry('c3', false, false)]);
    expect(ready.map((e) => e.id)).toEqual(['c1']);
    expect(upcoming.map((e) => e.id)).toEqual(['c2']);
  });

  it('never lists an entry twice when both flags are set', () => {
    const { ready, upcoming } = splitQueue([entry('c1', true, true)]);
    expect([ready.length, upcoming.length]).toEqual([1, 0]);
  });

  it.each([
    [null, 'claims'],
    ['contracts', 'contracts'],
    ['variations', 'variations'],
    ['toString', 'claims']
  ])('opens the tab for ?tab=%s', (value, tab) => {
    expect(tabFromQuery(value)).toBe(tab);
  });

  it('fills what the service left out and counts ready entries where no count came', () => {
    const data = normaliseApprovals({ claims: [entry('c1', true, false), entry('c2', false, true)], tabCounts: { contracts: 4 } as never });
    expect(data.tabCounts).toEqual({ claims: 1, contracts: 4, variations: 0 });
    expect(data.variations).toEqual([]);
  });

  it('finds the company in listed or keyed organisations, else uses the row', () => {
    const company = { id: 'org2', name: 'Steel Co' };
    expect(findOrganisation({ org2: { id: 'org2', name: 'Steel Co Pty Ltd', phone: '02' } }, company)).toMatchObject({ phone: '02' });
    expect(findOrganisation([{ id: 'org2', name: 'Steel' }], company).name).toBe('Steel');
    expect(findOrganisation({}, company)).toEqual(company);
  });

  it.each([
    ['contracts', 'pending_approval', 'Pending Approval'],
    ['contracts', 'executed', 'Executed'],
    ['claims', 'submitted', 'Submitted'],
    ['variations', 'on_hold', 'On Hold'],
    ['claims', null, '']
  ] as const)('labels a %s status %s', (tab, status, text) => {
    expect(statusText(tab, status)).toBe(text);
  });

  it('links records only when the address is complete', () => {
    expect(recordHref('/o/p', 'contracts', entry('k1', true, false))).toBe('/o/p/contracts/k1');
    expect(recordHref('/o/p', 'claims', entry('c1', true, false))).toBeNull();
    expect(recordHref('/o/p', 'variations', entry('v1', true, false, { contractId: 'k1' }))).toBe('/o/p/contracts/k1/variations/v1');
  });
});
