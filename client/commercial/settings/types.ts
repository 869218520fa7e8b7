// The commercial settings lists as the service sends them.

import type { CostCode, CostType } from '$commercial/budget-codes/types';
import type { WorkflowTemplate } from '$commercial/workflows/types';

export type BadgeStyle = 'default' | 'secondary' | 'destructive' | 'warning' | 'success' | 'outline';

interface Scoped {
  id: string;
  organisationId: string;
  /** Set on a project's own entries. */
  projectId: string | null;
  /** An organisation entry seen from a project: whether the project uses it. */
  isActive?: boolean;
}

export interface ContractType extends Scoped {
  name: string;
  description: string | null;
  contractTypePrefix: string;
}

export interface ContractStatus extends Scoped {
  name: string;
  description: string | null;
  contractStatusStyle: string;
}

export interface TaxRate extends Scoped {
  code: string;
  name: string;
  /** Percent, 0 to 100. */
  rate: number;
  isDefault: boolean;
  description: string | null;
}

export type ComplianceCategory = 'insurance' | 'report' | 'declaration' | 'certification' | 'other';
export type ComplianceFrequency = 'once' | 'monthly' | 'per_claim';

export interface ComplianceType extends Scoped {
  name: string;
  description: string | null;
  category: ComplianceCategory | string;
  isRequired: boolean;
  frequency: ComplianceFrequency | string;
}

export interface ProcurementStatus extends Scoped {
  name: string;
  description: string | null;
  statusStyle: string;
}

export interface ProcurementCategory extends Scoped {
  name: string;
  description: string | null;
}

export type RetentionBasis = 'percentage' | 'max_value' | 'bank_guarantee';

/** Numbers travel as text, as they were typed; null when not set. */
export interface RetentionDefaults {
  retentionBasis: string | null;
  retentionMaxValue: string | null;
  retentionInitialRate: string | null;
  retentionVariationBasis: string | null;
  retentionVariationMaxValue: string | null;
  retentionVariationInitialRate: string | null;
  retentionReleaseTriggerMinApproval: string | null;
  retentionReleaseTriggerInitialReleaseAmount: string | null;
}

/** The organisation tools page data. */
export interface OrganisationTools {
  contractTypes: ContractType[];
  contractStatuses: ContractStatus[];
  taxRates: TaxRate[];
  complianceTypes: ComplianceType[];
  retentionDefaults: RetentionDefaults | null;
  workflowTemplates: WorkflowTemplate[];
  costTypes: CostType[];
  costCodes: CostCode[];
  procurementStatuses: ProcurementStatus[];
  procurementCategories: ProcurementCategory[];
}

/** The project contract settings page data. */
export interface ProjectContractSettings {
  contractTypes: ContractType[];
  contractStatuses: ContractStatus[];
  taxRates: TaxRate[];
  complianceTypes: ComplianceType[];
  workflowTemplates: WorkflowTemplate[];
  orgContractTypes: ContractType[];
  orgContractStatuses: ContractStatus[];
  orgTaxRates: TaxRate[];
  orgComplianceTypes: ComplianceType[];
  orgWorkflowTemplates: WorkflowTemplate[];
  retentionDefaults: RetentionDefaults | null;
  orgRetentionDefaults: RetentionDefaults | null;
  hasProjectRetentionOverride: boolean;
}

export interface ProjectProcurementSettings {
  statuses: ProcurementStatus[];
  categories: ProcurementCategory[];
  orgStatuses: ProcurementStatus[];
  orgCategories: ProcurementCategory[];
}

export interface ProjectBudgetCodes {
  costTypes: CostType[];
  costCodes: CostCode[];
}

/** Where a page works: an organisation's templates, or one project's entries. */
export interface SettingsContext {
  organisationId: string;
  projectId: string | null;
}

/** What a settings page is given. */
export interface SettingsPageProps {
  organisationId: string;
  projectId?: string | null;
  /** The `section` query parameter. */
  section: string | null;
  canManage: boolean;
}
