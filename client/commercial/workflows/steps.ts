// Editing a template's steps. Orders always run 1, 2, 3 … in list order, so every edit renumbers.

import { randomId } from '$foundation/api/ids';
import type { ProjectUser, WorkflowReviewer, WorkflowStep } from './types';

export function newStep(order: number): WorkflowStep {
  return { id: randomId(), name: '', description: null, order, reviewers: [], isRequired: true, allowParallel: false };
}

export function renumber(steps: readonly WorkflowStep[]): WorkflowStep[] {
  return steps.map((step, index) => (step.order === index + 1 ? step : { ...step, order: index + 1 }));
}

export function addStep(steps: readonly WorkflowStep[]): WorkflowStep[] {
  return [...renumber(steps), newStep(steps.length + 1)];
}

export function removeStep(steps: readonly WorkflowStep[], index: number): WorkflowStep[] {
  return renumber(steps.filter((_, at) => at !== index));
}

/** Moves the step at `from` to `to`; a target outside the list leaves it where it is. */
export function moveStep(steps: readonly WorkflowStep[], from: number, to: number): WorkflowStep[] {
  if (from === to || from < 0 || to < 0 || from >= steps.length || to >= steps.length) return renumber(steps);
  const next = [...steps];
  const [moved] = next.splice(from, 1);
  next.splice(to, 0, moved);
  return renumber(next);
}

export function updateStep(steps: readonly WorkflowStep[], index: number, patch: Partial<Pick<WorkflowStep, 'name' | 'description'>>): WorkflowStep[] {
  return steps.map((step, at) => (at === index ? { ...step, ...patch } : step));
}

export const hasApprover = (step: WorkflowStep, userId: string) => step.reviewers.some((reviewer) => reviewer.userId === userId);

/** Choosing a user who is already an approver of the step takes them off it. */
export function toggleApprover(step: WorkflowStep, user: Pick<ProjectUser, 'id' | 'name'>): WorkflowStep {
  if (hasApprover(step, user.id)) return { ...step, reviewers: step.reviewers.filter((reviewer) => reviewer.userId !== user.id) };
  const reviewer: WorkflowReviewer = { id: randomId(), type: 'user', userId: user.id, isRequired: true, userName: user.name };
  return { ...step, reviewers: [...step.reviewers, reviewer] };
}

/** Users matching a search by name, e-mail or organisation; a blank search matches everyone. */
export function matchUsers(users: readonly ProjectUser[], search: string): ProjectUser[] {
  const words = search.trim().toLowerCase().split(/\s+/).filter(Boolean);
  if (words.length === 0) return [...users];
  return users.filter((user) => {
    const text = [user.name, user.email, user.organisationName ?? ''].join(' ').toLowerCase();
    return words.every((word) => text.includes(word));
  });
}
