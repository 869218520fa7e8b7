// How the contract overview reads its fields.

import type { ClaimFrequency, Contract, ContractClassification } from '$commercial/contracts/types';

export const classificationLabel = (value: ContractClassification | string | null | undefined) =>
  value === 'revenue' ? 'Revenue Contract' : 'Cost Contract';

const FREQUENCIES: Record<ClaimFrequency, string> = { weekly: 'Weekly', fortnightly: 'Fortnightly', monthly: 'Monthly' };

export const frequencyLabel = (value: string | null | undefined) =>
  value && Object.hasOwn(FREQUENCIES, value) ? FREQUENCIES[value as ClaimFrequency] : (value ?? '');

const count = (value: number | null | undefined, one: string, many: string) =>
  typeof value === 'number' && Number.isFinite(value) ? `${value} ${value === 1 ? one : many}` : '';

export const warrantyText = (months: number | null | undefined) => count(months, 'month', 'months');

/** "30 days" and the notes beneath; either may be missing. */
export function paymentTermsText(contract: Pick<Contract, 'paymentTermsDays' | 'paymentTerms'>): { days: string; notes: string } {
  return { days: count(contract.paymentTermsDays, 'day', 'days'), notes: contract.paymentTerms?.trim() ?? '' };
}
