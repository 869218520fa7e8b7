import { describe, expect, it } from 'vitest';
import { addStep, matchUsers, moveStep, newStep, removeStep, toggleApprover } from './steps';
import type { ProjectUser, WorkflowStep } from './types';

const named = (...names: string[]): WorkflowStep[] => names.map((name, index) => ({ ...newStep(index + 1), name }));
const view = (steps: WorkflowStep[]) => steps.map((step) => `${step.order}:${step.name}`);

describe('step editing', () => {
  it('renumbers the last step to 2 when step 2 of three is removed', () => {
    expect(view(removeStep(named('Review', 'Check', 'Sign-off'), 1))).toEqual(['1:Review', '2:Sign-off']);
  });

  it('adds an empty step numbered after the last, with its own id', () => {
    const steps = addStep(named('Review'));
    expect(view(steps)).toEqual(['1:Review', '2:']);
    expect(steps[1].id).toHaveLength(21);
    expect(steps[1].id).not.toBe(steps[0].id);
  });

  it.each([
    ['down', 0, 1, ['1:Check', '2:Review', '3:Sign-off']],
    ['up from the end', 2, 0, ['1:Sign-off', '2:Review', '3:Check']],
    ['past the end stays put', 2, 3, ['1:Review', '2:Check', '3:Sign-off']],
    ['above the top stays put', 0, -1, ['1:Review', '2:Check', '3:Sign-off']]
  ] as const)('reorders %s', (_, from, to, expected) => {
    expect(view(moveStep(named('Review', 'Check', 'Sign-off'), from, to))).toEqual(expected);
  });

  it('adds a chosen user as an approver and takes them off when chosen again', () => {
    const user = { id: 'u1', name: 'Olivia Chen' };
    const once = toggleApprover(newStep(1), user);
    expect(once.reviewers).toEqual([{ id: expect.any(String), type: 'user', userId: 'u1', isRequired: true, userName: 'Olivia Chen' }]);
    const other = toggleApprover(once, { id: 'u2', name: 'Marcus Reid' });
    expect(toggleApprover(other, user).reviewers.map((reviewer) => reviewer.userId)).toEqual(['u2']);
  });
});

describe('approver search', () => {
  const users: ProjectUser[] = [
    { id: 'u1', name: 'Olivia Chen', email: 'olivia@builder.example', organisationName: 'Northside Builders', avatarUrl: null },
    { id: 'u2', name: 'Marcus Reid', email: 'marcus@steel.example', organisationName: null, avatarUrl: null }
  ];

  it.each([
    ['', ['u1', 'u2']],
    ['chen', ['u1']],
    ['STEEL', ['u2']],
    ['northside olivia', ['u1']],
    ['nobody', []]
  ])('"%s"', (search, expected) => {
    expect(matchUsers(users, search).map((user) => user.id)).toEqual(expected);
  });
});
