// How a running workflow reads on a record page: its progress, each step's state, the status
// badge, and which steps a rejection may send it back to.

import type { InstanceParticipant, InstanceStep, InstanceStepStatus, WorkflowInstance } from './types';

export function stepState(step: Pick<InstanceStep, 'status'>): InstanceStepStatus {
  return step.status === 'in_progress' || step.status === 'completed' || step.status === 'skipped' ? step.status : 'pending';
}

const STEP_LABELS: Record<InstanceStepStatus, string> = {
  completed: 'Completed',
  in_progress: 'In Progress',
  skipped: 'Skipped',
  pending: 'Pending'
};

export const stepStateLabel = (state: InstanceStepStatus) => STEP_LABELS[state];

export function orderedSteps(workflow: Pick<WorkflowInstance, 'steps'>): InstanceStep[] {
  return [...(workflow.steps ?? [])].sort((a, b) => a.order - b.order);
}

export function progress(workflow: Pick<WorkflowInstance, 'steps' | 'totalSteps'>): { completed: number; total: number; fraction: number; text: string } {
  const steps = workflow.steps ?? [];
  const completed = steps.filter((step) => stepState(step) === 'completed').length;
  const total = Math.max(Number.isFinite(workflow.totalSteps) ? workflow.totalSteps : 0, steps.length);
  const fraction = total > 0 ? Math.min(1, completed / total) : 0;
  return { completed, total, fraction, text: `${completed} / ${total}` };
}

export type BadgeVariant = 'default' | 'secondary' | 'destructive';

export function statusBadge(status: string): BadgeVariant {
  if (status === 'completed') return 'default';
  if (status === 'cancelled') return 'destructive';
  return 'secondary';
}

export function statusLabel(status: string): string {
  if (status === 'active') return 'Active';
  if (status === 'completed') return 'Completed';
  if (status === 'cancelled') return 'Cancelled';
  const words = status.replaceAll('_', ' ').trim();
  return words ? words.charAt(0).toUpperCase() + words.slice(1) : 'Unknown';
}

/** The order of the step in progress: as the service says, else the step marked in progress. */
export function currentOrder(workflow: Pick<WorkflowInstance, 'steps' | 'currentStep'>): number | null {
  if (typeof workflow.currentStep === 'number' && workflow.currentStep > 0) return workflow.currentStep;
  return (workflow.steps ?? []).find((step) => stepState(step) === 'in_progress')?.order ?? null;
}

/** Steps below the current one, in order; at step 1 there are none, so a rejection cancels. */
export function revertOptions(workflow: Pick<WorkflowInstance, 'steps' | 'currentStep'>): { order: number; label: string }[] {
  const current = currentOrder(workflow);
  if (current === null) return [];
  return orderedSteps(workflow)
    .filter((step) => step.order < current)
    .map((step) => ({ order: step.order, label: `Step ${step.order}: ${step.name}` }));
}

/** Only the user who may act, on a workflow still running, is offered a decision. */
export function canDecide(workflow: Pick<WorkflowInstance, 'status' | 'userCanAct' | 'userActiveStepId'>): boolean {
  return workflow.status === 'active' && workflow.userCanAct === true && Boolean(workflow.userActiveStepId);
}

export type ParticipantResponse = { kind: 'approved' | 'rejected'; label: string; date: string | null } | { kind: 'pending'; label: 'Pending' } | null;

/** A participant's response; "Pending" while their step waits on them; nothing otherwise. */
export function participantResponse(participant: InstanceParticipant, step: Pick<InstanceStep, 'status'>): ParticipantResponse {
  if (participant.hasResponded && (participant.responseStatus === 'approved' || participant.responseStatus === 'rejected')) {
    return {
      kind: participant.responseStatus,
      label: participant.responseStatus === 'approved' ? 'Approved' : 'Rejected',
      date: participant.responseDate
    };
  }
  return stepState(step) === 'in_progress' ? { kind: 'pending', label: 'Pending' } : null;
}

const DATE_TIME = new Intl.DateTimeFormat('en-AU', { day: 'numeric', month: 'short', year: 'numeric', hour: 'numeric', minute: '2-digit' });

/** "3 Mar 2026, 2:05 pm" in the local zone; an unreadable value as given. */
export function formatInstant(value: string | null | undefined): string {
  if (!value) return '';
  const time = Date.parse(value);
  return Number.isNaN(time) ? value : DATE_TIME.format(new Date(time));
}
