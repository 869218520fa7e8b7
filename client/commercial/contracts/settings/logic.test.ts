import { describe, expect, it, vi } from 'vitest';
import type { Contract, TemplateOption } from '../types';
import {
  deleteConfirmed,
  deleteMismatch,
  hostOnlyText,
  mayAct,
  optimisticToggle,
  overviewBody,
  overviewForm,
  policySwitchDisabled,
  templateChoices,
  templateOptionLabel,
  validateOverview,
  type OverviewForm
} from './logic';

describe('confirming deletion', () => {
  it.each([
    ['SC-001', 'SC-001', true],
    ['sc-001', 'SC-001', false],
    ['Sc-001', 'SC-001', false],
    ['SC-001 ', 'SC-001', false],
    ['SC-00', 'SC-001', false],
    ['', '', false]
  ])('typing %j for %j confirms: %s', (typed, number, confirmed) => {
    expect(deleteConfirmed(typed, number)).toBe(confirmed);
  });

  it('says the number does not match only once something is typed', () => {
    expect(deleteMismatch('', 'SC-001')).toBeUndefined();
    expect(deleteMismatch('sc-001', 'SC-001')).toBe('Contract number does not match');
    expect(deleteMismatch('SC-001', 'SC-001')).toBeUndefined();
  });
});

describe('who may act', () => {
  it.each([
    ['details', 'Only the host organisation can update contract details'],
    ['dates', 'Only the host organisation can update contract dates'],
    ['retention', 'Only the host organisation can update retention settings'],
    ['policies', 'Only the host organisation can update policies'],
    ['compliance', 'Only the host organisation can modify compliance requirements'],
    ['templates', 'Only the host organisation can update workflow templates'],
    ['delete', 'Only the host organisation can delete contracts'],
    ['settings', 'Only the host organisation can update these settings']
  ] as const)('a partner is refused %s with its own words', (object, text) => {
    expect(hostOnlyText(object)).toBe(text);
    expect(mayAct({ isHost: false, archived: false }, object)).toEqual({ allowed: false, refusal: text });
  });

  it('an archived project sends nothing and says nothing; the host side otherwise acts', () => {
    expect(mayAct({ isHost: true, archived: true }, 'details')).toEqual({ allowed: false, refusal: null });
    expect(mayAct({ isHost: true, archived: false }, 'details')).toEqual({ allowed: true });
    // A partner is told why even in an archived project.
    expect(mayAct({ isHost: false, archived: true }, 'delete')).toEqual({ allowed: false, refusal: hostOnlyText('delete') });
  });
});

const contract = {
  title: 'Fit-out works',
  contractNumber: 'SC-001',
  contractType: { id: 't1', name: 'Subcontract', prefix: 'SC' },
  contractStatus: { id: 's1', name: 'Active', style: 'success' },
  contractedOrganisation: { id: 'org-b', name: 'Builder Co', logoUrl: null },
  warrantyPeriodMonths: 12,
  paymentTerms: null,
  notes: 'Keep an eye on it',
  contractCurrency: 'NZD',
  contractClassification: 'revenue',
  progressClaimFrequency: 'fortnightly',
  totalContractValue: '-1500.00'
} as unknown as Contract;

describe('the overview form', () => {
  it('starts from the contract and sends empty fields as null', () => {
    const form: OverviewForm = { ...overviewForm(contract), notes: '   ', warrantyPeriodMonths: '', contractTypeId: '' };
    expect(overviewBody(form, contract.totalContractValue)).toEqual({
      action: 'update-details',
      title: 'Fit-out works',
      contractNumber: 'SC-001',
      contractTypeId: null,
      contractStatusId: 's1',
      contractedOrganisationId: 'org-b',
      totalContractValue: '-1500.00',
      warrantyPeriodMonths: null,
      paymentTerms: null,
      notes: null,
      contractCurrency: 'NZD',
      contractClassification: 'revenue',
      progressClaimFrequency: 'fortnightly'
    });
  });

  it('sends whole numbers as numbers, a trimmed title and an upper-case currency', () => {
    const body = overviewBody({ ...overviewForm(contract), title: '  Fit-out  ', warrantyPeriodMonths: ' 24 ', contractCurrency: 'usd' }, null);
    expect(body).toMatchObject({ title: 'Fit-out', warrantyPeriodMonths: 24, contractCurrency: 'USD' });
  });

  it.each([
    [{ title: 'A' }, 'title', 'Title must be at least 2 characters.'],
    [{ contractNumber: '  ' }, 'contractNumber', 'Contract number is required'],
    [{ contractTypeId: '' }, 'contractTypeId', 'Please select a contract type'],
    [{ contractStatusId: '' }, 'contractStatusId', 'Please select a contract status'],
    [{ contractedOrganisationId: '' }, 'contractedOrganisationId', 'Please select a contracted organisation'],
    [{ warrantyPeriodMonths: '0' }, 'warrantyPeriodMonths', 'Warranty period must be a positive whole number'],
    [{ warrantyPeriodMonths: '1.5' }, 'warrantyPeriodMonths', 'Warranty period must be a positive whole number'],
    [{ contractCurrency: 'AU$' }, 'contractCurrency', 'Currency must be up to 5 letters'],
    [{ notes: 'x'.repeat(1001) }, 'notes', 'Notes must be at most 1000 characters']
  ] as const)('%j is refused on %s', (change, field, message) => {
    const errors = validateOverview({ ...overviewForm(contract), ...change });
    expect(errors).toEqual({ [field]: message });
  });

  it('accepts the contract as it is', () => {
    expect(validateOverview(overviewForm(contract))).toEqual({});
  });
});

describe('an optimistic switch', () => {
  it.each([
    ['the service takes it', async () => true, [true], true],
    ['the service refuses it', async () => false, [true, false], false],
    ['the request fails', async () => Promise.reject(new Error('offline')), [true, false], false]
  ])('when %s it shows the change first and keeps or reverts it', async (_case, send, shownValues, stands) => {
    const show = vi.fn();
    await expect(optimisticToggle(false, true, show, send)).resolves.toBe(stands);
    expect(show.mock.calls.map(([value]) => value)).toEqual(shownValues);
  });

  it('"Submit variations" is the only policy switch held by cross-organisation access', () => {
    expect(policySwitchDisabled('canSubmitVariations', false)).toBe(true);
    expect(policySwitchDisabled('canSubmitVariations', true)).toBe(false);
    expect(policySwitchDisabled('canSubmitClaims', false)).toBe(false);
  });
});

describe('workflow template choices', () => {
  const options: TemplateOption[] = [
    { id: 'w1', name: 'Two-step', source: 'project' },
    { id: 'w2', name: 'Directors', source: 'organisation' }
  ];

  it('names where each template comes from, after manual approval', () => {
    expect(templateOptionLabel(options[0])).toBe('Two-step (Project)');
    expect(templateOptionLabel(options[1])).toBe('Directors (Organisation)');
    expect(templateChoices(options, 'w1').map((choice) => choice.label)).toEqual([
      'No workflow template (manual approval)',
      'Two-step (Project)',
      'Directors (Organisation)'
    ]);
  });

  it('keeps a current template that is no longer offered', () => {
    expect(templateChoices(options, 'gone').at(-1)).toEqual({ value: 'gone', label: 'Current template (no longer offered)' });
  });
});
