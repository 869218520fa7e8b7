// Fixtures the contract page tests share: one contract in one project, seen by one signed-in user,
// so the details, files and settings tabs are tested against the same record.

import type { Contract } from './types';

export const contractScope = { organisationId: 'o1', projectId: 'p1', contractId: 'c1' };

export const signedInUser = { name: 'Olivia Chen', email: 'olivia@builder.test' };

/** The contract's identity and terms every tab reads; each test adds the fields it is about. */
export function contractFixture(fields: Record<string, unknown> = {}): Contract {
  return {
    id: 'c1',
    contractNumber: 'SC-001',
    contractClassification: 'cost',
    contractCurrency: 'AUD',
    progressClaimFrequency: 'monthly',
    ...fields
  } as unknown as Contract;
}

/** The service's answer for a contract that links to no other record yet. */
export const noReferencesReply = { ok: true, status: 200, body: { success: true, data: [] } };
