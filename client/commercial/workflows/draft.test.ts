import { describe, expect, it } from 'vitest';
import { draftFromOrganisationTemplate, draftFromTemplate, emptyDraft, templateBody } from './draft';
import type { WorkflowTemplate } from './types';

const ORGANISATION_TEMPLATE: WorkflowTemplate = {
  id: 'org-t1',
  name: 'Standard claim approval',
  description: 'For every subcontract claim',
  templateType: 'progress_claim',
  organisationId: 'o1',
  projectId: null,
  steps: [
    { id: 'st-2', name: 'Sign-off', description: null, order: 2, reviewers: [], isRequired: true, allowParallel: false },
    {
      id: 'st-1',
      name: 'Review',
      description: 'Quantity check',
      order: 1,
      reviewers: [{ id: 'r1', type: 'user', userId: 'u9', isRequired: true }],
      isRequired: true,
      allowParallel: false
    }
  ]
};

describe('template drafts', () => {
  it('opens a new template with one empty step', () => {
    const draft = emptyDraft();
    expect(draft.steps).toHaveLength(1);
    expect(draft.steps[0]).toMatchObject({ name: '', order: 1, reviewers: [] });
  });

  it('copies an organisation template into a project draft with new ids and no approvers', () => {
    const draft = draftFromOrganisationTemplate(ORGANISATION_TEMPLATE);
    expect(draft).toMatchObject({ name: 'Standard claim approval', description: 'For every subcontract claim', basedOn: 'org-t1' });
    expect(draft.steps.map((step) => [step.order, step.name, step.description, step.reviewers.length])).toEqual([
      [1, 'Review', 'Quantity check', 0],
      [2, 'Sign-off', null, 0]
    ]);
    const ids = draft.steps.map((step) => step.id);
    expect(ids.some((id) => id === 'st-1' || id === 'st-2')).toBe(false);
    expect(new Set(ids).size).toBe(2);
  });

  it('edits a copy: changing the draft leaves the template alone', () => {
    const draft = draftFromTemplate(ORGANISATION_TEMPLATE);
    draft.steps[0].reviewers.pop();
    expect(ORGANISATION_TEMPLATE.steps[1].reviewers).toHaveLength(1);
    expect(draft.steps.map((step) => step.id)).toEqual(['st-1', 'st-2']);
  });

  it('stores trimmed texts, an empty description as null, and no approvers on organisation steps', () => {
    const draft = draftFromTemplate(ORGANISATION_TEMPLATE);
    draft.name = '  Claims  ';
    draft.description = '   ';
    draft.steps[0].name = ' Review ';
    const organisation = templateBody(draft, { organisationId: 'o1', projectId: null, templateType: 'progress_claim' });
    expect(organisation).toMatchObject({ name: 'Claims', description: null, projectId: null });
    expect(organisation.steps[0]).toMatchObject({ name: 'Review', reviewers: [] });
    const project = templateBody(draft, { organisationId: 'o1', projectId: 'p1', templateType: 'progress_claim' });
    expect(project.steps[0].reviewers).toHaveLength(1);
  });
});
