// The fixed choices and the empty-text rule that contract creation and contract settings both
// offer, so a contract is described the same way wherever it is edited.

import type { ClaimFrequency, ContractClassification } from '../types';

export const CLASSIFICATIONS: ReadonlyArray<{ value: ContractClassification; label: string }> = [
  { value: 'cost', label: 'Cost Contract' },
  { value: 'revenue', label: 'Revenue Contract' }
];

export const CLAIM_FREQUENCIES: ReadonlyArray<{ value: ClaimFrequency; label: string }> = [
  { value: 'weekly', label: 'Weekly' },
  { value: 'fortnightly', label: 'Fortnightly' },
  { value: 'monthly', label: 'Monthly' }
];

/** Text as the service stores it: without surrounding spaces, and null when nothing is left. */
export function textOrNull(text: string): string | null {
  const trimmed = text.trim();
  return trimmed === '' ? null : trimmed;
}
