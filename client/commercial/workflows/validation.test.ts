import { describe, expect, it } from 'vitest';
import { validateTemplate } from './validation';
import type { WorkflowStep } from './types';

const step = (name: string, approvers: string[] = []): WorkflowStep => ({
  id: `s-${name || 'blank'}`,
  name,
  description: null,
  order: 1,
  reviewers: approvers.map((userId) => ({ id: `r-${userId}`, type: 'user', userId, isRequired: true })),
  isRequired: true,
  allowParallel: false
});

describe('template validation', () => {
  const cases: [string, { name: string; steps: WorkflowStep[] }, boolean, string | null][] = [
    ['a blank name comes first, before missing steps', { name: '  ', steps: [] }, true, 'Please enter a template name'],
    ['no steps', { name: 'Claims', steps: [] }, true, 'Please add at least one step'],
    ['a step without a name, counted from 1', { name: 'Claims', steps: [step('Review', ['u1']), step(' ')] }, true, 'Please enter a name for step 2'],
    ['every name is checked before any approver', { name: 'Claims', steps: [step('Review'), step('')] }, true, 'Please enter a name for step 2'],
    ['a project step without approvers', { name: 'Claims', steps: [step('Review', ['u1']), step('Sign-off')] }, true, 'Please add at least one approver for step 2'],
    ['organisation templates need no approvers', { name: 'Claims', steps: [step('Review'), step('Sign-off')] }, false, null],
    ['a complete project template', { name: 'Claims', steps: [step('Review', ['u1'])] }, true, null]
  ];

  it.each(cases)('%s', (_, draft, requireApprovers, expected) => {
    expect(validateTemplate(draft, { requireApprovers })?.message ?? null).toBe(expected);
  });

  it('points at the failing step', () => {
    expect(validateTemplate({ name: 'x', steps: [step('a', ['u']), step('b')] }, { requireApprovers: true })).toEqual({
      message: 'Please add at least one approver for step 2',
      field: 'approvers',
      stepIndex: 1
    });
  });
});
