import { describe, expect, it } from 'vitest';
import { DESCRIPTION_REQUIRED } from '$commercial/sov/edit';
import {
  CLAIM_START_INVALID,
  CONTACT_REQUIRED,
  INVALID_DATE,
  ORGANISATION_REQUIRED,
  PAYMENT_TERMS_DAYS_INVALID,
  STATUS_REQUIRED,
  TITLE_TOO_SHORT,
  TYPE_REQUIRED,
  WARRANTY_INVALID
} from '../form/validation';
import { INITIAL_RATE_INVALID } from '../retention/validation';
import type { RetentionSettings, TaxRate } from '../types';
import { createBody, emptyForm, firstLine, hasErrors, templateLabel, validateForm, type CreateForm } from './form';

const TAX: TaxRate[] = [
  { id: 'gst-free', name: 'GST free', code: 'FRE', rate: 0, isDefault: false },
  { id: 'gst', name: 'GST', code: 'GST', rate: 10, isDefault: true }
];

function filled(changes: Partial<CreateForm> = {}): CreateForm {
  return {
    ...emptyForm(null, TAX),
    title: 'Bulk earthworks',
    contractTypeId: 'type-sc',
    contractStatusId: 'status-draft',
    contractedOrganisationId: 'org-dig',
    contactIds: ['ou-1'],
    ...changes
  };
}

describe('a new contract form', () => {
  it('starts with one priced line carrying the default tax rate, AUD, cost and monthly claims', () => {
    const form = emptyForm(null, TAX);
    expect(form.items).toHaveLength(1);
    expect(form.items[0]).toMatchObject({
      type: 'item',
      itemNumber: '1',
      description: 'Line item 1',
      quantity: 1,
      unitOfMeasure: 'item',
      rate: 0,
      level: 0,
      parentId: null,
      taxRateId: 'gst'
    });
    expect(form).toMatchObject({ contractCurrency: 'AUD', contractClassification: 'cost', progressClaimFrequency: 'monthly' });
    expect(form.retention.retentionInitialRate).toBe('10');
  });

  it("takes the project's retention defaults", () => {
    const defaults = { ...emptyForm(null).retention, retentionBasis: 'bank_guarantee', retentionReleaseTriggerMinApproval: '75' } as RetentionSettings;
    expect(emptyForm(defaults).retention).toMatchObject({ retentionBasis: 'bank_guarantee', retentionReleaseTriggerMinApproval: '75' });
  });
});

describe('creation form validation', () => {
  it('accepts a filled form', () => {
    expect(hasErrors(validateForm(filled()))).toBe(false);
  });

  it('names every missing choice at once', () => {
    const errors = validateForm(emptyForm(null));
    expect(errors.fields).toEqual({
      title: TITLE_TOO_SHORT,
      contractTypeId: TYPE_REQUIRED,
      contractStatusId: STATUS_REQUIRED,
      contractedOrganisationId: ORGANISATION_REQUIRED,
      contactIds: CONTACT_REQUIRED
    });
  });

  it.each<[string, Partial<CreateForm>, Record<string, string>]>([
    ['bad date', { estimatedCompletionDate: '2025-02-30' }, { estimatedCompletionDate: INVALID_DATE }],
    [
      'numbers that are not positive whole numbers',
      { paymentTermsDays: '0', warrantyPeriodMonths: '1.5', claimStartingNumber: '-2' },
      { paymentTermsDays: PAYMENT_TERMS_DAYS_INVALID, warrantyPeriodMonths: WARRANTY_INVALID, claimStartingNumber: CLAIM_START_INVALID }
    ],
    ['a line without a description', { items: [firstLine([], 'a'), { ...firstLine([], 'b'), description: '  ' }] }, { items: DESCRIPTION_REQUIRED }]
  ])('%s', (_name, changes, expected) => {
    expect(validateForm(filled(changes)).fields).toEqual(expected);
  });

  it('treats a choice no longer offered as no choice', () => {
    const errors = validateForm(filled(), { contractTypeIds: ['type-other'], contractStatusIds: ['status-draft'], organisationIds: ['org-dig'] });
    expect(errors.fields).toEqual({ contractTypeId: TYPE_REQUIRED });
  });

  it('reports retention problems apart from the fields', () => {
    const form = filled();
    form.retention.retentionInitialRate = '150';
    const errors = validateForm(form);
    expect(errors.fields).toEqual({});
    expect(errors.retention).toEqual({ retentionInitialRate: INITIAL_RATE_INVALID });
    expect(hasErrors(errors)).toBe(true);
  });
});

describe('the creation body', () => {
  it('sends empty inputs as null, numbers as numbers and retention beside the form', () => {
    const body = createBody(
      filled({
        title: '  Bulk earthworks ',
        description: ' ',
        contractCurrency: 'nzd',
        startDate: '2025-03-01',
        paymentTermsDays: ' 30 ',
        contactIds: ['ou-1', 'ou-1', 'ou-2'],
        claimWorkflowTemplateId: 'wf-claims'
      }),
      'org-host'
    );
    expect(body).toMatchObject({
      organisationId: 'org-host',
      title: 'Bulk earthworks',
      description: null,
      contractCurrency: 'NZD',
      startDate: '2025-03-01',
      contractExecutionDate: null,
      paymentTermsDays: 30,
      warrantyPeriodMonths: null,
      claimStartingNumber: null,
      contactIds: ['ou-1', 'ou-2'],
      claimWorkflowTemplateId: 'wf-claims',
      executionWorkflowTemplateId: null,
      variationWorkflowTemplateId: null,
      submitWithWorkflow: false,
      retentionBasis: 'percentage',
      retentionInitialRate: '10',
      retentionReleaseTriggerInitialReleaseAmount: '50'
    });
    expect(body.items).toHaveLength(1);
  });

  it('asks for the execution workflow only when a template is chosen', () => {
    expect(createBody(filled({ executionWorkflowTemplateId: 'wf-exec' }), 'o').submitWithWorkflow).toBe(true);
    expect(createBody(filled({ executionWorkflowTemplateId: '' }), 'o').submitWithWorkflow).toBe(false);
  });
});

describe('template labels', () => {
  it.each([
    [{ id: '1', name: 'Two-step sign-off', source: 'project' as const }, 'Two-step sign-off (Project)'],
    [{ id: '2', name: 'Director approval', source: 'organisation' as const }, 'Director approval (Organisation)']
  ])('%j → %s', (option, label) => {
    expect(templateLabel(option)).toBe(label);
  });
});
