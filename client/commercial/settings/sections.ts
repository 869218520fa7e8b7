// The sections of the tool pages, in the order the sub-navigation lists them. The section shown
// comes from the `section` query parameter; an unknown or missing one shows the first.

export interface SubnavItem {
  key: string;
  label: string;
}

export const ACCOUNTING: SubnavItem = { key: 'accounting-integration', label: 'Accounting Integration' };

export const CONTRACT_SECTIONS: readonly SubnavItem[] = [
  { key: 'contract-types', label: 'Contract Types' },
  { key: 'contract-statuses', label: 'Contract Statuses' },
  { key: 'tax-rates', label: 'Tax Rates' },
  { key: 'compliance-documents', label: 'Compliance Documents' },
  { key: 'retention-defaults', label: 'Retention Defaults' },
  { key: 'progress-claim-workflows', label: 'Progress Claim Workflows' },
  { key: 'contract-execution-workflows', label: 'Contract Execution Workflows' },
  { key: 'variation-workflows', label: 'Variation Workflows' }
];

/** The organisation page starts with the accounting integration; a project page has none. */
export function contractSections(inProject: boolean): readonly SubnavItem[] {
  return inProject ? CONTRACT_SECTIONS : [ACCOUNTING, ...CONTRACT_SECTIONS];
}

export const PROCUREMENT_SECTIONS: readonly SubnavItem[] = [
  { key: 'statuses', label: 'Statuses' },
  { key: 'categories', label: 'Categories' }
];

export function currentSection(sections: readonly SubnavItem[], requested: string | null | undefined): string {
  return sections.find((section) => section.key === requested)?.key ?? sections[0]?.key ?? '';
}

export const WORKFLOW_SECTIONS = {
  'progress-claim-workflows': 'progress_claim',
  'contract-execution-workflows': 'contract_execution',
  'variation-workflows': 'variation'
} as const;
