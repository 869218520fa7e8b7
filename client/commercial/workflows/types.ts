// Approval workflow templates as the service stores them.

export type WorkflowTemplateType = 'progress_claim' | 'variation' | 'contract_execution' | 'submittal';

export interface WorkflowReviewer {
  id: string;
  type: 'user';
  userId: string;
  isRequired: true;
  userName?: string;
}

export interface WorkflowStep {
  id: string;
  name: string;
  description: string | null;
  order: number;
  reviewers: WorkflowReviewer[];
  isRequired: true;
  allowParallel: false;
}

export interface WorkflowTemplate {
  id: string;
  name: string;
  description: string | null;
  templateType: WorkflowTemplateType;
  steps: WorkflowStep[];
  organisationId: string;
  projectId: string | null;
  /** Organisation templates seen from a project: whether the project uses it. */
  isActive?: boolean;
  dateCreated?: string;
}

/** A project member who can be chosen as an approver. */
export interface ProjectUser {
  id: string;
  name: string;
  email: string;
  organisationName: string | null;
  avatarUrl: string | null;
}

// A running approval as a record page shows it to the signed-in user.

export type InstanceStatus = 'active' | 'completed' | 'cancelled';
/** Anything the service sends besides these reads as pending. */
export type InstanceStepStatus = 'in_progress' | 'completed' | 'skipped' | 'pending';
export type ResponseStatus = 'approved' | 'rejected';

export interface InstanceParticipant {
  userId: string;
  userName: string;
  hasResponded: boolean;
  responseStatus: ResponseStatus | null;
  responseDate: string | null;
}

export interface InstanceStep {
  id: string;
  order: number;
  name: string;
  status: string;
  participants: InstanceParticipant[];
}

export interface InstanceActivity {
  id: string;
  action: string;
  description: string;
  metadata?: {
    comments?: string | null;
    stepOrder?: number | null;
    decision?: string | null;
    revertToStep?: number | null;
  } | null;
  user?: { name?: string | null; email?: string | null } | null;
  dateCreated: string;
}

export interface WorkflowInstance {
  id: string;
  status: string;
  templateName?: string | null;
  steps: InstanceStep[];
  totalSteps: number;
  currentStep: number | null;
  userActiveStepId: string | null;
  userCanAct: boolean;
  activities: InstanceActivity[];
}

/** What the user decided on the step they may act on. */
export interface WorkflowDecision {
  action: ResponseStatus;
  stepId: string;
  comments: string;
  /** Rejections only, and only when a step was chosen: without it the workflow is cancelled. */
  revertToStep?: number;
}

// The approvals page: records whose workflow waits for the user now or later.

export type ApprovalTab = 'claims' | 'contracts' | 'variations';
export type RecordKind = 'contract' | 'progress_claim' | 'variation' | 'submittal';

export interface ApprovalCompany {
  id: string;
  name: string;
}

/**
 * One record in the user's queue. The workflow fields always come; the record's own fields come
 * once its module describes it, so every one of them may be missing.
 */
export interface ApprovalEntry {
  id: string;
  instanceId: string;
  recordKind: RecordKind | string;
  /** "Step {current} of {total}: {step name}" */
  workflowStatus: string;
  workflowParticipants: string[];
  submittedAt: string | null;
  isReadyForAction: boolean;
  isUpcoming: boolean;
  contractId?: string | null;
  contractNumber?: string | null;
  contractTitle?: string | null;
  title?: string | null;
  contractedCompany?: ApprovalCompany | null;
  status?: string | null;
  currency?: string | null;
  contractValue?: number | null;
  claimNumber?: number | string | null;
  periodStart?: string | null;
  periodEnd?: string | null;
  dueDate?: string | null;
  /** Claimed to date as a percentage of the contract (0 to 100). */
  progress?: number | null;
  totalThisClaim?: number | null;
  variationNumber?: string | null;
  variationValue?: number | null;
}

export interface ApprovalsData {
  claims: ApprovalEntry[];
  contracts: ApprovalEntry[];
  variations: ApprovalEntry[];
  tabCounts: Record<ApprovalTab, number>;
  /** The companies behind the entries, for the organisation card: keyed by id, or listed. */
  organisations: Record<string, ApprovalOrganisation> | ApprovalOrganisation[];
}

export interface ApprovalOrganisation {
  id: string;
  name: string;
  [field: string]: unknown;
}
