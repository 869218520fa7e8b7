// A project's contracts as the service exchanges them: the register, the creation page, the
// contract record and its settings. Money travels as decimal text on the contract and as numbers
// on register rows and schedule lines; a field a partner may not see arrives as null.

import type { ScheduleLine, CostCode, CostType, TaxRate } from '$commercial/sov/types';
import type { WorkflowInstance, WorkflowTemplate } from '$commercial/workflows/types';
import type { BadgeStyle, ComplianceType, RetentionBasis } from '$commercial/settings/types';

export type { ScheduleLine, CostCode, CostType, TaxRate, WorkflowInstance, WorkflowTemplate, ComplianceType };

export type ContractClassification = 'cost' | 'revenue';
export type ClaimFrequency = 'weekly' | 'fortnightly' | 'monthly';
export type ContractRetentionBasis = RetentionBasis | 'tiered';

export interface ContractTypeRef {
  id: string;
  name: string;
  prefix: string | null;
}

export interface ContractStatusRef {
  id: string;
  name: string;
  style: BadgeStyle | string;
}

export interface OrganisationRef {
  id: string;
  name: string;
  logoUrl: string | null;
}

export interface PersonRef {
  id: string;
  firstName: string;
  lastName: string;
  email: string;
}

/** Retention numbers travel as decimal text; an empty input is null. */
export interface RetentionSettings {
  retentionBasis: ContractRetentionBasis;
  retentionInitialRate: string | null;
  retentionMaxValue: string | null;
  retentionVariationBasis: ContractRetentionBasis | null;
  retentionVariationInitialRate: string | null;
  retentionVariationMaxValue: string | null;
  retentionReleaseTriggerMinApproval: string | null;
  retentionReleaseTriggerInitialReleaseAmount: string | null;
}

export type ContractFlag =
  | 'isPrivate'
  | 'emailNotificationsEnabled'
  | 'crossOrganisationAccessEnabled'
  | 'allowClaimingUnapprovedVariations';

export interface Contract extends RetentionSettings {
  id: string;
  organisationId: string;
  projectId: string;
  contractNumber: string;
  title: string;
  description: string | null;
  contractType: ContractTypeRef | null;
  contractStatus: ContractStatusRef | null;
  contractedOrganisation: OrganisationRef | null;
  contractClassification: ContractClassification;
  contractCurrency: string;
  /** Contract works plus approved variations, two decimals; null when the viewer may not see money. */
  totalContractValue: string | null;
  startDate: string | null;
  contractExecutionDate: string | null;
  estimatedCompletionDate: string | null;
  actualCompletionDate: string | null;
  progressClaimFrequency: ClaimFrequency;
  claimStartingNumber: number | null;
  paymentTermsDays: number | null;
  paymentTerms: string | null;
  warrantyPeriodMonths: number | null;
  notes: string | null;
  complianceRequirements: string[];
  claimWorkflowTemplateId: string | null;
  executionWorkflowTemplateId: string | null;
  variationWorkflowTemplateId: string | null;
  isPrivate: boolean;
  emailNotificationsEnabled: boolean;
  crossOrganisationAccessEnabled: boolean;
  allowClaimingUnapprovedVariations: boolean;
  createdBy: PersonRef | null;
  dateCreated: string;
  dateModified: string;
}

export interface RegisterRow {
  id: string;
  contractNumber: string;
  contractName: string;
  contractType: ContractTypeRef | null;
  contractStatus: ContractStatusRef | null;
  contractedOrganisation: OrganisationRef | null;
  totalScheduleOfValues: number | null;
  approvedAmount: number | null;
  progressPercentage: number | null;
  claimsCount: number;
  contractCurrency: string;
  contractClassification: ContractClassification;
  startDate: string | null;
  contractExecutionDate: string | null;
  estimatedCompletionDate: string | null;
  actualCompletionDate: string | null;
  createdBy: PersonRef | null;
  dateCreated: string;
  dateModified: string;
  organisationId: string;
  projectId: string;
}

/**
 * Host organisation only. Sums are taken over the contracts in `currency` (the currency most of
 * the project's contracts use); `excludedContracts` counts those in other currencies, left out.
 */
export interface RegisterMetrics {
  currency: string;
  excludedContracts: number;
  totalContractValue: number;
  totalApprovedAmount: number;
  percentComplete: number;
  totalExecutedValue: number;
  totalRevisedBudget: number;
  percentExecuted: number;
  claimsInWorkflow: number;
  claimsOverdue: number;
  retentionHeld: number;
}

export interface DirectoryOrganisation {
  id: string;
  name: string;
  logoUrl: string | null;
  abn?: string | null;
  email?: string | null;
  phone?: string | null;
  address?: string | null;
}

export interface RegisterData {
  data: RegisterRow[];
  metrics: RegisterMetrics | null;
  isHostOrganisation: boolean;
  contractStatuses: ContractStatusOption[];
  /** Keyed by organisation id, for the organisation card. */
  organisations: Record<string, DirectoryOrganisation>;
  /** The caller's contract rights in this project (the service checks them again on every write). */
  permissions: { canCreate: boolean; canEdit: boolean; canDelete: boolean };
}

export interface ContractTypeOption {
  id: string;
  name: string;
  contractTypePrefix: string;
}

export interface ContractStatusOption {
  id: string;
  name: string;
  contractStatusStyle: BadgeStyle | string;
}

/** A workflow template offered on a contract, with where it comes from. */
export interface TemplateOption {
  id: string;
  name: string;
  source: 'project' | 'organisation';
}

export interface CreateData {
  contractTypes: ContractTypeOption[];
  contractStatuses: ContractStatusOption[];
  organisations: DirectoryOrganisation[];
  complianceTypes: ComplianceType[];
  progressClaimWorkflowTemplates: TemplateOption[];
  executionWorkflowTemplates: TemplateOption[];
  variationWorkflowTemplates: TemplateOption[];
  retentionDefaults: RetentionSettings | null;
  costCodes: CostCode[];
  costTypes: CostType[];
  taxRates: TaxRate[];
  hasOrgTemplates: boolean;
}

/** A person of an organisation; `id` is their organisation membership (organisationUserId). */
export interface OrganisationUser extends PersonRef {
  userId: string;
}

export interface CreateContractBody {
  title: string;
  description: string | null;
  contractTypeId: string;
  contractStatusId: string;
  contractedOrganisationId: string;
  /** Organisation memberships (OrganisationUser.id) of the contracted organisation. */
  contactIds: string[];
  contractClassification: ContractClassification;
  contractCurrency: string;
  startDate: string | null;
  contractExecutionDate: string | null;
  estimatedCompletionDate: string | null;
  actualCompletionDate: string | null;
  progressClaimFrequency: ClaimFrequency;
  paymentTermsDays: number | null;
  paymentTerms: string | null;
  warrantyPeriodMonths: number | null;
  claimStartingNumber: number | null;
  complianceRequirements: string[];
  claimWorkflowTemplateId: string | null;
  executionWorkflowTemplateId: string | null;
  variationWorkflowTemplateId: string | null;
  submitWithWorkflow: boolean;
  items: ScheduleLine[];
  /** Retention fields (RetentionSettings) travel alongside. */
}

export interface CreateReply {
  success: boolean;
  error?: string;
  message?: string;
  redirectTo?: string;
  contractId?: string;
}

export interface LayoutData {
  contract: Contract;
  isHost: boolean;
}

export interface ContractAttachment {
  id: string;
  documentType: string;
  fileName: string;
  fileSize: number | null;
  storageKey: string;
  contentType: string | null;
  visibility: string;
  uploadedAt: string;
  uploadedBy: { name: string; email: string };
  hasThumbnail: boolean;
  thumbnailKey: string | null;
  metadata: Record<string, unknown> | null;
  /** Client only: a row still uploading or one that failed. */
  state?: 'uploading' | 'failed';
}

export interface ReferenceAttachment {
  id: string;
  referenceType: string;
  referenceId: string;
  fileName: string;
  fileSize: number | null;
  contentType: string | null;
  dateCreated: string;
}

export interface TimelineEvent {
  id: string;
  eventType: string;
  payload: Record<string, unknown> | null;
  dateCreated: string;
  performedBy: { name: string; email: string };
}

export interface ApprovedVariation {
  id: string;
  variationNumber: string;
  title: string;
  /** Null when the viewer may not see money. */
  variationValue: number | null;
}

export interface DetailsData {
  contract: Contract;
  scheduleItems: ScheduleLine[];
  attachments: ContractAttachment[];
  timeline: TimelineEvent[];
  workflowStatus: WorkflowInstance | null;
  permissions: { canEditContract: boolean; canManageAttachments: boolean; canViewFinancials: boolean };
  claimedItemIds: string[];
  approvedVariations: ApprovedVariation[];
  approvedVariationsTotal: number | null;
  costCodes: CostCode[];
  costTypes: CostType[];
  taxRates: TaxRate[];
  userName: string;
  userEmail: string;
}

export interface AccessPolicy {
  id: string;
  organisationId: string;
  organisationName: string;
  canViewFinancials: boolean;
  canSubmitClaims: boolean;
  canSubmitVariations: boolean;
  canManageAttachments: boolean;
}

export type PolicyField = 'canViewFinancials' | 'canSubmitClaims' | 'canSubmitVariations' | 'canManageAttachments';

export interface ComplianceRequirement {
  id: string;
  complianceTypeId: string;
  name: string;
}

export interface ContractContact extends PersonRef {
  /** The contact row's id (what `remove-contact` takes). */
  id: string;
  organisationUserId: string;
  userId: string;
}

export interface SettingsData {
  contract: Contract;
  isHost: boolean;
  retention: RetentionSettings;
  policies: AccessPolicy[];
  complianceRequirements: ComplianceRequirement[];
  complianceTypes: ComplianceType[];
  contractContacts: ContractContact[];
  contractTypes: ContractTypeOption[];
  contractStatuses: ContractStatusOption[];
  organisations: DirectoryOrganisation[];
  progressClaimWorkflowTemplates: TemplateOption[];
  executionWorkflowTemplates: TemplateOption[];
  variationWorkflowTemplates: TemplateOption[];
  currentClaimWorkflowTemplateId: string | null;
  currentVariationWorkflowTemplateId: string | null;
  currentExecutionWorkflowTemplateId: string | null;
}

/** A write's reply: `message`/`error` on refusal; delete refusals add `details`. */
export interface WriteReply {
  success: boolean;
  message?: string;
  error?: string;
  details?: string;
}
