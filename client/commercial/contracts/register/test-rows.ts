// A small register for the tests: two currencies, both classifications, a row a partner may not
// see money on, and numbers that sort wrongly as plain text.

import type { RegisterRow } from '../types';

export function registerRow(overrides: Partial<RegisterRow> & { id: string }): RegisterRow {
  return {
    contractNumber: `SC-${overrides.id}`,
    contractName: `Contract ${overrides.id}`,
    contractType: { id: 't1', name: 'Subcontract', prefix: 'SC' },
    contractStatus: { id: 's1', name: 'Active', style: 'success' },
    contractedOrganisation: { id: 'org-volt', name: 'Volt Electrical', logoUrl: null },
    totalScheduleOfValues: 0,
    approvedAmount: 0,
    progressPercentage: 0,
    claimsCount: 0,
    contractCurrency: 'AUD',
    contractClassification: 'cost',
    startDate: null,
    contractExecutionDate: null,
    estimatedCompletionDate: null,
    actualCompletionDate: null,
    createdBy: null,
    dateCreated: '2026-03-01T00:00:00Z',
    dateModified: '2026-03-01T00:00:00Z',
    organisationId: 'o1',
    projectId: 'p1',
    ...overrides
  };
}

export const ROWS: RegisterRow[] = [
  registerRow({ id: 'c10', contractNumber: 'SC-10', contractName: 'Electrical fit-out', totalScheduleOfValues: 10000, approvedAmount: 2500, progressPercentage: 25, claimsCount: 2 }),
  registerRow({
    id: 'c2',
    contractNumber: 'SC-2',
    contractName: 'Concrete pour',
    contractedOrganisation: { id: 'org-coast', name: 'Coastline Concrete', logoUrl: 'Building' },
    contractStatus: { id: 's2', name: 'Draft', style: 'secondary' },
    totalScheduleOfValues: 2000,
    approvedAmount: null,
    progressPercentage: null,
    claimsCount: 1
  }),
  registerRow({
    id: 'c3',
    contractNumber: 'SUP-001',
    contractName: 'Steel supply',
    contractType: { id: 't2', name: 'Supply Agreement', prefix: 'SUP' },
    contractCurrency: 'USD',
    totalScheduleOfValues: 3000,
    approvedAmount: 1000,
    progressPercentage: 33.333,
    claimsCount: 4
  }),
  registerRow({
    id: 'h1',
    contractNumber: 'HC-001',
    contractName: 'Head contract',
    contractType: { id: 't3', name: 'Head Contract', prefix: 'HC' },
    contractClassification: 'revenue',
    contractedOrganisation: { id: 'org-client', name: 'Harbour Developments', logoUrl: null },
    totalScheduleOfValues: 500000,
    approvedAmount: 120000,
    progressPercentage: 24,
    claimsCount: 3
  })
];
