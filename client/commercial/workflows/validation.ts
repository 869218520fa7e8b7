// The checks a template passes before it is saved, in the order the user reads them: the first
// one that fails is the one shown. The service answers with the same words.

import type { WorkflowStep } from './types';

export interface TemplateProblem {
  message: string;
  /** Which field to point at: the name, the step list, or one step's name or approvers. */
  field: 'name' | 'steps' | 'stepName' | 'approvers';
  /** The step's index for step fields. */
  stepIndex?: number;
}

export function validateTemplate(
  draft: { name: string; steps: readonly WorkflowStep[] },
  options: { requireApprovers: boolean }
): TemplateProblem | null {
  if (!draft.name.trim()) return { message: 'Please enter a template name', field: 'name' };
  if (draft.steps.length === 0) return { message: 'Please add at least one step', field: 'steps' };
  const unnamed = draft.steps.findIndex((step) => !step.name.trim());
  if (unnamed >= 0) return { message: `Please enter a name for step ${unnamed + 1}`, field: 'stepName', stepIndex: unnamed };
  if (options.requireApprovers) {
    const alone = draft.steps.findIndex((step) => step.reviewers.length === 0);
    if (alone >= 0) return { message: `Please add at least one approver for step ${alone + 1}`, field: 'approvers', stepIndex: alone };
  }
  return null;
}
