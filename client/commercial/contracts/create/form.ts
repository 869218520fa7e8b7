// The creation form: its starting values, the checks made before it is sent and the body the
// service receives. Empty inputs travel as null; the service recomputes every total itself.

import { randomId } from '$foundation/api/ids';
import { DESCRIPTION_REQUIRED } from '$commercial/sov/edit';
import {
  CLAIM_START_INVALID,
  CONTACT_REQUIRED,
  ORGANISATION_REQUIRED,
  PAYMENT_TERMS_DAYS_INVALID,
  STATUS_REQUIRED,
  TYPE_REQUIRED,
  WARRANTY_INVALID,
  currencyCode,
  positiveWholeNumber,
  validDate,
  validateTitle,
  wholeNumberOrNull
} from '../form/validation';
import { textOrNull as orNull } from '../form/choices';
import { retentionFromDefaults, retentionPayload, validateRetention, type RetentionErrors } from '../retention/validation';
import type {
  ClaimFrequency,
  ContractClassification,
  CreateContractBody,
  RetentionSettings,
  ScheduleLine,
  TaxRate,
  TemplateOption
} from '../types';

export const DATE_FIELDS = ['startDate', 'contractExecutionDate', 'estimatedCompletionDate', 'actualCompletionDate'] as const;
export type DateField = (typeof DATE_FIELDS)[number];

export interface CreateForm {
  title: string;
  description: string;
  contractTypeId: string;
  contractStatusId: string;
  contractedOrganisationId: string;
  contactIds: string[];
  contractClassification: ContractClassification;
  contractCurrency: string;
  startDate: string;
  contractExecutionDate: string;
  estimatedCompletionDate: string;
  actualCompletionDate: string;
  progressClaimFrequency: ClaimFrequency;
  paymentTermsDays: string;
  paymentTerms: string;
  warrantyPeriodMonths: string;
  claimStartingNumber: string;
  complianceRequirements: string[];
  /** Empty: no template. */
  claimWorkflowTemplateId: string;
  executionWorkflowTemplateId: string;
  variationWorkflowTemplateId: string;
  items: ScheduleLine[];
  retention: RetentionSettings;
}

export type FormField = Exclude<keyof CreateForm, 'retention'>;

export interface FormErrors {
  fields: Partial<Record<FormField, string>>;
  retention: RetentionErrors;
}

export { CLASSIFICATIONS, CLAIM_FREQUENCIES as FREQUENCIES } from '../form/choices';

/** The one line a new schedule starts with. */
export function firstLine(taxRates: readonly TaxRate[] = [], id: string = randomId()): ScheduleLine {
  return {
    id,
    type: 'item',
    parentId: null,
    itemNumber: '1',
    description: 'Line item 1',
    level: 0,
    order: 0,
    quantity: 1,
    rate: 0,
    unitOfMeasure: 'item',
    totalValue: 0,
    budgetCode: null,
    taxRateId: taxRates.find((rate) => rate.isDefault)?.id ?? null
  };
}

export function emptyForm(retentionDefaults: RetentionSettings | null, taxRates: readonly TaxRate[] = []): CreateForm {
  return {
    title: '',
    description: '',
    contractTypeId: '',
    contractStatusId: '',
    contractedOrganisationId: '',
    contactIds: [],
    contractClassification: 'cost',
    contractCurrency: 'AUD',
    startDate: '',
    contractExecutionDate: '',
    estimatedCompletionDate: '',
    actualCompletionDate: '',
    progressClaimFrequency: 'monthly',
    paymentTermsDays: '',
    paymentTerms: '',
    warrantyPeriodMonths: '',
    claimStartingNumber: '',
    complianceRequirements: [],
    claimWorkflowTemplateId: '',
    executionWorkflowTemplateId: '',
    variationWorkflowTemplateId: '',
    items: [firstLine(taxRates)],
    retention: retentionFromDefaults(retentionDefaults)
  };
}

/** The first line without a description, by its number, or undefined when every line has one. */
export function lineWithoutDescription(items: readonly ScheduleLine[]): ScheduleLine | undefined {
  return items.find((line) => !(line.description ?? '').trim());
}

/**
 * Every message at once, so each field shows its own. `known` are the ids the page offers: a
 * choice no longer on offer (after a reload) counts as no choice.
 */
export function validateForm(
  form: CreateForm,
  known: { contractTypeIds?: readonly string[]; contractStatusIds?: readonly string[]; organisationIds?: readonly string[] } = {}
): FormErrors {
  const fields: FormErrors['fields'] = {};
  const chosen = (value: string, ids: readonly string[] | undefined) => value !== '' && (!ids || ids.includes(value));

  const title = validateTitle(form.title);
  if (title) fields.title = title;
  if (!chosen(form.contractTypeId, known.contractTypeIds)) fields.contractTypeId = TYPE_REQUIRED;
  if (!chosen(form.contractStatusId, known.contractStatusIds)) fields.contractStatusId = STATUS_REQUIRED;
  if (!chosen(form.contractedOrganisationId, known.organisationIds)) fields.contractedOrganisationId = ORGANISATION_REQUIRED;
  if (form.contactIds.length === 0) fields.contactIds = CONTACT_REQUIRED;
  for (const field of DATE_FIELDS) {
    const problem = validDate(form[field]);
    if (problem) fields[field] = problem;
  }
  const numbers: ReadonlyArray<[FormField & ('paymentTermsDays' | 'warrantyPeriodMonths' | 'claimStartingNumber'), string]> = [
    ['paymentTermsDays', PAYMENT_TERMS_DAYS_INVALID],
    ['warrantyPeriodMonths', WARRANTY_INVALID],
    ['claimStartingNumber', CLAIM_START_INVALID]
  ];
  for (const [field, message] of numbers) {
    const problem = positiveWholeNumber(form[field], message);
    if (problem) fields[field] = problem;
  }
  if (lineWithoutDescription(form.items)) fields.items = DESCRIPTION_REQUIRED;
  return { fields, retention: validateRetention(form.retention) };
}

export const hasErrors = (errors: FormErrors) => Object.keys(errors.fields).length > 0 || Object.keys(errors.retention).length > 0;

/** Whether the contract goes through its execution workflow on creation. */
export const submitsWorkflow = (form: Pick<CreateForm, 'executionWorkflowTemplateId'>) => form.executionWorkflowTemplateId !== '';

export type CreateBody = CreateContractBody & RetentionSettings & { organisationId: string };

export function createBody(form: CreateForm, organisationId: string): CreateBody {
  return {
    organisationId,
    title: form.title.trim(),
    description: orNull(form.description),
    contractTypeId: form.contractTypeId,
    contractStatusId: form.contractStatusId,
    contractedOrganisationId: form.contractedOrganisationId,
    contactIds: [...new Set(form.contactIds)],
    contractClassification: form.contractClassification,
    contractCurrency: currencyCode(form.contractCurrency),
    startDate: orNull(form.startDate),
    contractExecutionDate: orNull(form.contractExecutionDate),
    estimatedCompletionDate: orNull(form.estimatedCompletionDate),
    actualCompletionDate: orNull(form.actualCompletionDate),
    progressClaimFrequency: form.progressClaimFrequency,
    paymentTermsDays: wholeNumberOrNull(form.paymentTermsDays),
    paymentTerms: orNull(form.paymentTerms),
    warrantyPeriodMonths: wholeNumberOrNull(form.warrantyPeriodMonths),
    claimStartingNumber: wholeNumberOrNull(form.claimStartingNumber),
    complianceRequirements: [...new Set(form.complianceRequirements)],
    claimWorkflowTemplateId: orNull(form.claimWorkflowTemplateId),
    executionWorkflowTemplateId: orNull(form.executionWorkflowTemplateId),
    variationWorkflowTemplateId: orNull(form.variationWorkflowTemplateId),
    submitWithWorkflow: submitsWorkflow(form),
    items: form.items.map((line) => ({ ...line, order: Number(line.order) })),
    ...retentionPayload(form.retention)
  };
}

/** "{name} (Project)" or "{name} (Organisation)". */
export function templateLabel(option: TemplateOption): string {
  return `${option.name} (${option.source === 'project' ? 'Project' : 'Organisation'})`;
}

/** A chosen template that is no longer offered counts as none. */
export function offered(id: string, options: readonly TemplateOption[]): string {
  return options.some((option) => option.id === id) ? id : '';
}
