// The words of the approve and reject actions. Each record page names its own; the generic ones
// serve the workbench and any record that has no words of its own yet.

export interface DecisionTexts {
  approveAction: string;
  rejectAction: string;
  approveTitle: string;
  approveDescription: string;
  commentsLabel: string;
  commentsPlaceholder: string;
  rejectTitle: string;
  rejectDescription: string;
  reasonLabel: string;
  reasonPlaceholder: string;
  revertLabel: string;
  /** The choice that sends no revert step, which cancels the workflow. */
  noRevertLabel: string;
  /** Said under the choice; empty for none. */
  noRevertHint: string;
  approvedToast: string;
  rejectedToast: string;
  failureToast: string;
}

export const GENERIC_DECISION_TEXTS: DecisionTexts = {
  approveAction: 'Approve',
  rejectAction: 'Reject',
  approveTitle: 'Confirm Approval',
  approveDescription: 'Confirm your approval for this workflow step.',
  commentsLabel: 'Comments (optional)',
  commentsPlaceholder: 'Add any comments...',
  rejectTitle: 'Confirm Rejection',
  rejectDescription: 'Provide a reason for rejection and optionally select a step to revert to.',
  reasonLabel: 'Reason for rejection',
  reasonPlaceholder: 'Reason for rejection...',
  revertLabel: 'Revert to step (optional)',
  noRevertLabel: 'Cancel workflow (no revert)',
  noRevertHint: 'If no step is selected, the workflow will be cancelled.',
  approvedToast: 'Step approved successfully',
  rejectedToast: 'Workflow decision recorded',
  failureToast: 'Failed to process decision'
};

export const CONTRACT_DECISION_TEXTS: DecisionTexts = {
  ...GENERIC_DECISION_TEXTS,
  approveAction: 'Approve Contract',
  rejectAction: 'Reject Contract',
  approveTitle: 'Approve Contract',
  approveDescription: 'Confirm your approval of this contract execution step.',
  rejectTitle: 'Reject Contract'
};

export const CLAIM_DECISION_TEXTS: DecisionTexts = {
  ...GENERIC_DECISION_TEXTS,
  approveAction: 'Approve Claim',
  rejectAction: 'Reject Claim',
  approveDescription: 'Confirm approval and add optional comments.',
  rejectDescription: 'Provide rejection reason and select which step to revert to.',
  reasonLabel: 'Rejection reason *',
  reasonPlaceholder: 'Explain why this claim is being rejected...',
  revertLabel: 'Revert to step',
  approvedToast: 'Claim approved successfully',
  rejectedToast: 'Claim rejected'
};

export const VARIATION_DECISION_TEXTS: DecisionTexts = {
  ...GENERIC_DECISION_TEXTS,
  approveAction: 'Approve Step',
  rejectAction: 'Reject Variation',
  rejectDescription: 'Provide a reason for rejection and optionally select a step to revert to.',
  reasonPlaceholder: 'Explain why this variation is being rejected...',
  revertLabel: 'Revert to step',
  noRevertLabel: 'Cancel workflow entirely',
  noRevertHint: '',
  approvedToast: 'Step approved',
  rejectedToast: 'Step rejected',
  failureToast: 'Failed to process approval'
};
