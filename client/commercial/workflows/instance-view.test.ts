import { describe, expect, it } from 'vitest';
import { canDecide, participantResponse, progress, revertOptions, statusBadge, stepState } from './instance-view';
import type { InstanceStep, WorkflowInstance } from './types';

const step = (order: number, name: string, status: string): InstanceStep => ({ id: `s${order}`, order, name, status, participants: [] });

const instance = (currentStep: number | null, statuses: string[], extra: Partial<WorkflowInstance> = {}): WorkflowInstance => ({
  id: 'w1',
  status: 'active',
  steps: statuses.map((status, index) => step(index + 1, ['Review', 'Check', 'Sign-off'][index] ?? `Step ${index + 1}`, status)),
  totalSteps: statuses.length,
  currentStep,
  userActiveStepId: null,
  userCanAct: false,
  activities: [],
  ...extra
});

describe('instance view', () => {
  it('counts completed steps of the total', () => {
    expect(progress(instance(3, ['completed', 'skipped', 'in_progress']))).toEqual({ completed: 1, total: 3, fraction: 1 / 3, text: '1 / 3' });
    expect(progress(instance(null, [])).text).toBe('0 / 0');
  });

  it('reads unknown step states as pending', () => {
    expect(['completed', 'in_progress', 'skipped', 'pending', 'waiting', ''].map((status) => stepState({ status }))).toEqual([
      'completed',
      'in_progress',
      'skipped',
      'pending',
      'pending',
      'pending'
    ]);
  });

  it.each([
    ['completed', 'default'],
    ['cancelled', 'destructive'],
    ['active', 'secondary'],
    ['paused', 'secondary']
  ])('shows %s with the %s badge', (status, variant) => {
    expect(statusBadge(status)).toBe(variant);
  });

  describe('revert options', () => {
    it('offers the steps below the current one', () => {
      expect(revertOptions(instance(3, ['completed', 'completed', 'in_progress']))).toEqual([
        { order: 1, label: 'Step 1: Review' },
        { order: 2, label: 'Step 2: Check' }
      ]);
    });

    it('offers none at step 1, so the rejection cancels', () => {
      expect(revertOptions(instance(1, ['in_progress', 'pending', 'pending']))).toEqual([]);
    });

    it('finds the current step from the steps when the service names none', () => {
      expect(revertOptions(instance(null, ['completed', 'in_progress', 'pending'])).map((option) => option.order)).toEqual([1]);
    });
  });

  it.each([
    ['may act on an active workflow', { status: 'active', userCanAct: true, userActiveStepId: 's1' }, true],
    ['may not act', { status: 'active', userCanAct: false, userActiveStepId: 's1' }, false],
    ['may act but the workflow is completed', { status: 'completed', userCanAct: true, userActiveStepId: 's1' }, false],
    ['may act but the workflow is cancelled', { status: 'cancelled', userCanAct: true, userActiveStepId: 's1' }, false],
    ['may act with no step to act on', { status: 'active', userCanAct: true, userActiveStepId: null }, false]
  ])('decisions: %s', (_, fields, expected) => {
    expect(canDecide(fields)).toBe(expected);
  });

  it('shows a response, else "Pending" only while the step is in progress', () => {
    const waiting = { userId: 'u1', userName: 'Olivia', hasResponded: false, responseStatus: null, responseDate: null };
    const approved = { ...waiting, hasResponded: true, responseStatus: 'approved' as const, responseDate: '2026-03-03T01:00:00Z' };
    expect(participantResponse(waiting, { status: 'in_progress' })).toEqual({ kind: 'pending', label: 'Pending' });
    expect(participantResponse(waiting, { status: 'pending' })).toBeNull();
    expect(participantResponse(approved, { status: 'completed' })).toEqual({ kind: 'approved', label: 'Approved', date: '2026-03-03T01:00:00Z' });
  });
});
