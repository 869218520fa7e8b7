// A template while it is edited, and how it becomes what the service stores.

import { randomId } from '$foundation/api/ids';
import type { TemplateBody } from './api';
import { newStep, renumber } from './steps';
import type { WorkflowStep, WorkflowTemplate, WorkflowTemplateType } from './types';

export interface TemplateDraft {
  name: string;
  description: string;
  steps: WorkflowStep[];
  /** The organisation template a project template was built from: only approvers may change. */
  basedOn: string | null;
}

export const ORGANISATION_TEMPLATE_INFO = 'Using organisation template. You can only assign approvers to each step.';

/** A new template opens with one empty step. */
export function emptyDraft(): TemplateDraft {
  return { name: '', description: '', steps: [newStep(1)], basedOn: null };
}

const copyStep = (step: WorkflowStep): WorkflowStep => ({ ...step, reviewers: step.reviewers.map((reviewer) => ({ ...reviewer })) });

export function draftFromTemplate(template: WorkflowTemplate): TemplateDraft {
  const steps = [...template.steps].sort((a, b) => a.order - b.order).map(copyStep);
  return { name: template.name, description: template.description ?? '', steps: renumber(steps), basedOn: null };
}

/**
 * A project template started from an organisation template: its name, description and steps, as
 * new steps of the project's own with no approvers yet.
 */
export function draftFromOrganisationTemplate(template: WorkflowTemplate): TemplateDraft {
  const steps = [...template.steps]
    .sort((a, b) => a.order - b.order)
    .map((step): WorkflowStep => ({ ...step, id: randomId(), description: step.description ?? null, reviewers: [] }));
  return { name: template.name, description: template.description ?? '', steps: renumber(steps), basedOn: template.id };
}

export interface DraftContext {
  organisationId: string;
  projectId: string | null;
  templateType: WorkflowTemplateType;
}

/** The stored form: trimmed texts, steps numbered in list order; organisation steps carry no approvers. */
export function templateBody(draft: TemplateDraft, context: DraftContext): TemplateBody {
  const description = draft.description.trim();
  return {
    name: draft.name.trim(),
    description: description || null,
    templateType: context.templateType,
    organisationId: context.organisationId,
    projectId: context.projectId,
    steps: renumber(draft.steps).map((step) => ({
      ...step,
      name: step.name.trim(),
      description: step.description?.trim() || null,
      reviewers: context.projectId ? step.reviewers : []
    }))
  };
}
