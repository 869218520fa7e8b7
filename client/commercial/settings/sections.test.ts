import { describe, expect, it } from 'vitest';
import { contractSections, currentSection, PROCUREMENT_SECTIONS } from './sections';

describe('tool page sections', () => {
  it('lists the contract sections in order, the organisation page starting with the accounting integration', () => {
    const labels = contractSections(false).map((s) => s.label);
    expect(labels).toEqual([
      'Accounting Integration',
      'Contract Types',
      'Contract Statuses',
      'Tax Rates',
      'Compliance Documents',
      'Retention Defaults',
      'Progress Claim Workflows',
      'Contract Execution Workflows',
      'Variation Workflows'
    ]);
    expect(contractSections(true).map((s) => s.label)).toEqual(labels.slice(1));
  });

  it.each([
    [contractSections(false), null, 'accounting-integration'],
    [contractSections(true), 'accounting-integration', 'contract-types'],
    [contractSections(true), 'tax-rates', 'tax-rates'],
    [PROCUREMENT_SECTIONS, 'categories', 'categories'],
    [PROCUREMENT_SECTIONS, 'nonsense', 'statuses']
  ])('picks the section asked for, else the first', (sections, requested, expected) => {
    expect(currentSection(sections, requested)).toBe(expected);
  });
});
