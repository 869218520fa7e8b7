import { describe, expect, it } from 'vitest';
import { emptyTitle, sectionTitle, templateChoices } from './labels';
import type { WorkflowTemplate } from './types';

const template = (id: string, name: string, fields: Partial<WorkflowTemplate>): WorkflowTemplate => ({
  id,
  name,
  description: null,
  templateType: 'progress_claim',
  steps: [],
  organisationId: 'o1',
  projectId: null,
  ...fields
});

describe('template labels', () => {
  it('names the sections and their empty states by type', () => {
    expect(sectionTitle('contract_execution')).toBe('Contract Execution Workflow Templates');
    expect(emptyTitle('progress_claim')).toBe('No Progress Claim Workflow Templates');
  });

  it('offers the project’s own templates, then the organisation’s switched on, each marked', () => {
    const own = [template('p2', 'Zeta', { projectId: 'p1' }), template('p1', 'Alpha', { projectId: 'p1' }), template('p3', 'Other', { projectId: 'p1', templateType: 'variation' })];
    const shared = [template('o1', 'Standard', { isActive: true }), template('o2', 'Unused', { isActive: false })];
    expect(templateChoices(own, shared, 'progress_claim')).toEqual([
      { id: 'p1', label: 'Alpha (Project)' },
      { id: 'p2', label: 'Zeta (Project)' },
      { id: 'o1', label: 'Standard (Organisation)' }
    ]);
  });
});
