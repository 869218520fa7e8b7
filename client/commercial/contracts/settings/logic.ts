// The settings tab's decisions that do not need a page: who may act, what each form sends, how a
// switch changes before the service answers, and when deletion is confirmed.

import type {
  ClaimFrequency,
  ComplianceRequirement,
  ComplianceType,
  Contract,
  ContractClassification,
  ContractContact,
  ContractFlag,
  OrganisationUser,
  PolicyField,
  SettingsData,
  TemplateOption
} from '../types';
import {
  NOTES_MAX,
  ORGANISATION_REQUIRED,
  PAYMENT_TERMS_MAX,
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

// ---- who may act -------------------------------------------------------------------------------

/** What a partner organisation is told it may not do, per kind of change. */
export const HOST_ONLY_OBJECTS = {
  details: 'update contract details',
  dates: 'update contract dates',
  retention: 'update retention settings',
  policies: 'update policies',
  compliance: 'modify compliance requirements',
  templates: 'update workflow templates',
  delete: 'delete contracts',
  settings: 'update these settings'
} as const;

export type HostOnlyObject = keyof typeof HOST_ONLY_OBJECTS;

export function hostOnlyText(object: HostOnlyObject): string {
  return `Only the host organisation can ${HOST_ONLY_OBJECTS[object]}`;
}

export interface ActingContext {
  isHost: boolean;
  archived: boolean;
}

/**
 * Whether a change may be sent: `refusal` is the text a partner reads; an archived project sends
 * nothing and says nothing (its controls are already disabled).
 */
export function mayAct(context: ActingContext, object: HostOnlyObject): { allowed: true } | { allowed: false; refusal: string | null } {
  if (!context.isHost) return { allowed: false, refusal: hostOnlyText(object) };
  if (context.archived) return { allowed: false, refusal: null };
  return { allowed: true };
}

// ---- the overview ------------------------------------------------------------------------------

export interface OverviewForm {
  title: string;
  contractNumber: string;
  contractTypeId: string;
  contractStatusId: string;
  contractedOrganisationId: string;
  warrantyPeriodMonths: string;
  paymentTerms: string;
  notes: string;
  contractCurrency: string;
  contractClassification: ContractClassification;
  progressClaimFrequency: ClaimFrequency;
}

const text = (value: string | number | null | undefined) => (value === null || value === undefined ? '' : String(value));

export function overviewForm(contract: Contract): OverviewForm {
  return {
    title: contract.title ?? '',
    contractNumber: contract.contractNumber ?? '',
    contractTypeId: contract.contractType?.id ?? '',
    contractStatusId: contract.contractStatus?.id ?? '',
    contractedOrganisationId: contract.contractedOrganisation?.id ?? '',
    warrantyPeriodMonths: text(contract.warrantyPeriodMonths),
    paymentTerms: contract.paymentTerms ?? '',
    notes: contract.notes ?? '',
    contractCurrency: contract.contractCurrency || 'AUD',
    contractClassification: contract.contractClassification === 'revenue' ? 'revenue' : 'cost',
    progressClaimFrequency: contract.progressClaimFrequency ?? 'monthly'
  };
}

export const NUMBER_REQUIRED = 'Contract number is required';
export const PAYMENT_TERMS_TOO_LONG = `Payment terms must be at most ${PAYMENT_TERMS_MAX} characters`;
export const NOTES_TOO_LONG = `Notes must be at most ${NOTES_MAX} characters`;
export const CURRENCY_INVALID = 'Currency must be up to 5 letters';

export type OverviewErrors = Partial<Record<keyof OverviewForm, string>>;

export function validateOverview(form: OverviewForm): OverviewErrors {
  const errors: OverviewErrors = {};
  const title = validateTitle(form.title);
  if (title) errors.title = title;
  if (form.contractNumber.trim() === '') errors.contractNumber = NUMBER_REQUIRED;
  if (!form.contractTypeId) errors.contractTypeId = TYPE_REQUIRED;
  if (!form.contractStatusId) errors.contractStatusId = STATUS_REQUIRED;
  if (!form.contractedOrganisationId) errors.contractedOrganisationId = ORGANISATION_REQUIRED;
  const warranty = positiveWholeNumber(form.warrantyPeriodMonths, WARRANTY_INVALID);
  if (warranty) errors.warrantyPeriodMonths = warranty;
  if (form.paymentTerms.trim().length > PAYMENT_TERMS_MAX) errors.paymentTerms = PAYMENT_TERMS_TOO_LONG;
  if (form.notes.trim().length > NOTES_MAX) errors.notes = NOTES_TOO_LONG;
  if (!/^[a-z]{0,5}$/i.test(form.contractCurrency.trim())) errors.contractCurrency = CURRENCY_INVALID;
  return errors;
}

/**
 * The `update-details` body: empty fields travel as null. The total is the service's own figure
 * (schedule plus approved variations) and goes back as it came.
 */
export function overviewBody(form: OverviewForm, totalContractValue: string | null) {
  return {
    action: 'update-details',
    title: form.title.trim(),
    contractNumber: orNull(form.contractNumber),
    contractTypeId: orNull(form.contractTypeId),
    contractStatusId: orNull(form.contractStatusId),
    contractedOrganisationId: orNull(form.contractedOrganisationId),
    totalContractValue,
    warrantyPeriodMonths: wholeNumberOrNull(form.warrantyPeriodMonths),
    paymentTerms: orNull(form.paymentTerms),
    notes: orNull(form.notes),
    // An empty currency is the default one rather than none: every contract is priced in one.
    contractCurrency: currencyCode(form.contractCurrency),
    contractClassification: form.contractClassification,
    progressClaimFrequency: form.progressClaimFrequency
  };
}

export { CLASSIFICATIONS, CLAIM_FREQUENCIES } from '../form/choices';

// ---- dates -------------------------------------------------------------------------------------

export const DATE_FIELDS = [
  { key: 'startDate', label: 'Start Date' },
  { key: 'contractExecutionDate', label: 'Contract Execution Date' },
  { key: 'estimatedCompletionDate', label: 'Estimated Completion Date' },
  { key: 'actualCompletionDate', label: 'Actual Completion Date' }
] as const;

export type DateKey = (typeof DATE_FIELDS)[number]['key'];
export type DatesForm = Record<DateKey, string>;

export function datesForm(contract: Contract): DatesForm {
  return {
    startDate: contract.startDate ?? '',
    contractExecutionDate: contract.contractExecutionDate ?? '',
    estimatedCompletionDate: contract.estimatedCompletionDate ?? '',
    actualCompletionDate: contract.actualCompletionDate ?? ''
  };
}

export type DatesErrors = Partial<Record<DateKey, string>>;

export function validateDates(form: DatesForm): DatesErrors {
  const errors: DatesErrors = {};
  for (const { key } of DATE_FIELDS) {
    const message = validDate(form[key]);
    if (message) errors[key] = message;
  }
  return errors;
}

export function datesBody(form: DatesForm) {
  return {
    action: 'update-dates',
    startDate: orNull(form.startDate),
    contractExecutionDate: orNull(form.contractExecutionDate),
    estimatedCompletionDate: orNull(form.estimatedCompletionDate),
    actualCompletionDate: orNull(form.actualCompletionDate)
  };
}

// ---- flags and policies ------------------------------------------------------------------------

export const FLAG_SWITCHES = [
  {
    flag: 'isPrivate',
    label: 'Restrict contract visibility',
    description: 'Only project admins and assigned contract users can view contract details.'
  },
  {
    flag: 'emailNotificationsEnabled',
    label: 'Email notifications',
    description: 'Send contract updates and approvals to the configured recipients.'
  },
  {
    flag: 'crossOrganisationAccessEnabled',
    label: 'Enable cross-organisation access',
    description: 'Let partner organisations see and act on this contract as their access allows.'
  },
  {
    flag: 'allowClaimingUnapprovedVariations',
    label: 'Allow claiming on unapproved variations',
    description: 'When enabled, claimants can include unapproved variations in their progress claims.'
  }
] as const;

export const POLICY_FIELDS: ReadonlyArray<{ field: PolicyField; label: string }> = [
  { field: 'canViewFinancials', label: 'View financials' },
  { field: 'canSubmitClaims', label: 'Submit claims' },
  { field: 'canSubmitVariations', label: 'Submit variations' },
  { field: 'canManageAttachments', label: 'Manage attachments' }
];

/** "Submit variations" only means something while partners have access at all. */
export function policySwitchDisabled(field: PolicyField, crossOrganisationAccess: boolean): boolean {
  return field === 'canSubmitVariations' && !crossOrganisationAccess;
}

/**
 * An optimistic change: shows `next` at once, sends it, and puts back what was there when the
 * service refuses or the request fails. Resolves to whether the change stands.
 */
export async function optimisticToggle<T>(
  current: T,
  next: T,
  show: (value: T) => void,
  send: (value: T) => Promise<boolean>
): Promise<boolean> {
  show(next);
  let stands = false;
  try {
    stands = await send(next);
  } catch {
    stands = false;
  }
  if (!stands) show(current);
  return stands;
}

// ---- contacts and compliance -------------------------------------------------------------------

/** The contracted organisation's users who are not contacts yet. */
export function contactCandidates(users: OrganisationUser[], contacts: ContractContact[]): OrganisationUser[] {
  const taken = new Set(contacts.map((contact) => contact.organisationUserId));
  return users.filter((user) => !taken.has(user.id));
}

/** Compliance types the contract does not require yet. */
export function complianceCandidates(types: ComplianceType[], requirements: ComplianceRequirement[]): ComplianceType[] {
  const taken = new Set(requirements.map((requirement) => requirement.complianceTypeId));
  return types.filter((type) => !taken.has(type.id));
}

export function personName(person: { firstName?: string | null; lastName?: string | null; email?: string | null }): string {
  const name = [person.firstName, person.lastName].map((part) => (part ?? '').trim()).filter(Boolean).join(' ');
  return name || person.email || 'Unnamed user';
}

// ---- workflow templates ------------------------------------------------------------------------

export const NO_TEMPLATE_LABEL = 'No workflow template (manual approval)';

export function templateOptionLabel(option: TemplateOption): string {
  return `${option.name} (${option.source === 'project' ? 'Project' : 'Organisation'})`;
}

export const TEMPLATE_KINDS = [
  {
    kind: 'claim',
    label: 'Progress Claim Workflow',
    action: 'update-claim-workflow-template',
    field: 'claimWorkflowTemplateId',
    success: 'Progress claim workflow template updated'
  },
  {
    kind: 'variation',
    label: 'Variation Workflow',
    action: 'update-variation-workflow-template',
    field: 'variationWorkflowTemplateId',
    success: 'Variation workflow template updated'
  },
  {
    kind: 'execution',
    label: 'Contract Execution Workflow',
    action: 'update-execution-workflow-template',
    field: 'executionWorkflowTemplateId',
    success: 'Contract execution workflow template updated'
  }
] as const;

export type TemplateKind = (typeof TEMPLATE_KINDS)[number]['kind'];

/**
 * The options of one choice: none first, then the templates. A current template no longer among
 * the offered ones stays listed so the choice shows what the contract holds.
 */
export function templateChoices(options: TemplateOption[], currentId: string | null): Array<{ value: string; label: string }> {
  const choices = [{ value: '', label: NO_TEMPLATE_LABEL }, ...options.map((option) => ({ value: option.id, label: templateOptionLabel(option) }))];
  if (currentId && !options.some((option) => option.id === currentId)) choices.push({ value: currentId, label: 'Current template (no longer offered)' });
  return choices;
}

// ---- deletion ----------------------------------------------------------------------------------

/** Deletion is confirmed only by the number exactly as the contract carries it, letter case included. */
export function deleteConfirmed(typed: string, contractNumber: string): boolean {
  return contractNumber !== '' && typed === contractNumber;
}

/** The field message under the confirmation: none until something is typed. */
export function deleteMismatch(typed: string, contractNumber: string): string | undefined {
  return typed !== '' && !deleteConfirmed(typed, contractNumber) ? 'Contract number does not match' : undefined;
}

// ---- what a partner sees -----------------------------------------------------------------------

/**
 * The tab's data built from the contract alone, for a partner organisation, which the service
 * does not give the settings: it shows the contract, and every change is refused before sending.
 */
export function settingsFromContract(contract: Contract, isHost: boolean): SettingsData {
  const { contractType: type, contractStatus: status, contractedOrganisation: organisation } = contract;
  return {
    contract,
    isHost,
    retention: {
      retentionBasis: contract.retentionBasis ?? 'percentage',
      retentionInitialRate: contract.retentionInitialRate ?? null,
      retentionMaxValue: contract.retentionMaxValue ?? null,
      retentionVariationBasis: contract.retentionVariationBasis ?? null,
      retentionVariationInitialRate: contract.retentionVariationInitialRate ?? null,
      retentionVariationMaxValue: contract.retentionVariationMaxValue ?? null,
      retentionReleaseTriggerMinApproval: contract.retentionReleaseTriggerMinApproval ?? null,
      retentionReleaseTriggerInitialReleaseAmount: contract.retentionReleaseTriggerInitialReleaseAmount ?? null
    },
    policies: [],
    complianceRequirements: [],
    complianceTypes: [],
    contractContacts: [],
    contractTypes: type ? [{ id: type.id, name: type.name, contractTypePrefix: type.prefix ?? '' }] : [],
    contractStatuses: status ? [{ id: status.id, name: status.name, contractStatusStyle: status.style }] : [],
    organisations: organisation ? [{ id: organisation.id, name: organisation.name, logoUrl: organisation.logoUrl }] : [],
    progressClaimWorkflowTemplates: [],
    executionWorkflowTemplates: [],
    variationWorkflowTemplates: [],
    currentClaimWorkflowTemplateId: contract.claimWorkflowTemplateId ?? null,
    currentVariationWorkflowTemplateId: contract.variationWorkflowTemplateId ?? null,
    currentExecutionWorkflowTemplateId: contract.executionWorkflowTemplateId ?? null
  };
}

export function flagsOf(contract: Pick<Contract, ContractFlag> | null | undefined): Record<ContractFlag, boolean> {
  return {
    isPrivate: contract?.isPrivate === true,
    emailNotificationsEnabled: contract?.emailNotificationsEnabled === true,
    crossOrganisationAccessEnabled: contract?.crossOrganisationAccessEnabled === true,
    allowClaimingUnapprovedVariations: contract?.allowClaimingUnapprovedVariations === true
  };
}
