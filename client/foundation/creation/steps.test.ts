import { describe, expect, it } from 'vitest';
import {
  canOpenStep,
  createsOnConfirm,
  initialAccountType,
  leavingDetails,
  nextOrganisationStep,
  nextProjectStep,
  ORGANISATION_STEPS,
  PROJECT_STEPS,
  stepCounter
} from './steps';

describe('the organisation wizard steps', () => {
  it('lists the steps in order with the optional ones marked', () => {
    expect(ORGANISATION_STEPS.map((step) => [step.id, step.optional === true])).toEqual([
      ['name', false],
      ['details', true],
      ['profile', true],
      ['tools', true],
      ['complete', false]
    ]);
    expect(PROJECT_STEPS.map((step) => step.id)).toEqual(['name', 'details', 'tools', 'complete']);
  });

  it('creates a guest organisation on confirming, a host one on leaving Details', () => {
    expect(createsOnConfirm('guest')).toBe(true);
    expect(createsOnConfirm('host')).toBe(false);
    expect(leavingDetails(false, false)).toBe('create');
    expect(leavingDetails(false, true)).toBe('create');
    expect(leavingDetails(true, true)).toBe('save');
    expect(leavingDetails(true, false)).toBe('nothing');
  });

  it.each([
    ['name', null, 'details'],
    ['details', null, 'profile'],
    ['details', 'host', 'tools'],
    ['profile', null, 'tools'],
    ['tools', null, 'complete'],
    ['complete', null, 'complete']
  ] as const)('goes from %s (created on leaving: %s) to %s', (current, created, next) => {
    expect(nextOrganisationStep(current, created)).toBe(next);
  });

  it('walks the project steps in order', () => {
    expect([nextProjectStep('name'), nextProjectStep('details'), nextProjectStep('tools'), nextProjectStep('complete')]).toEqual([
      'details',
      'tools',
      'complete',
      'complete'
    ]);
  });

  it('opens only the steps already passed', () => {
    expect([0, 1, 2, 3].map((target) => canOpenStep(target, 2))).toEqual([true, true, false, false]);
    expect(canOpenStep(0, 0)).toBe(false);
  });

  it('preselects Host only for plan=host and counts steps from one', () => {
    expect(initialAccountType(new URLSearchParams('plan=host'))).toBe('host');
    expect(initialAccountType(new URLSearchParams('plan=guest'))).toBe('guest');
    expect(initialAccountType(new URLSearchParams(''))).toBe('guest');
    expect(stepCounter('Create Organisation', 0, 5)).toBe('Create Organisation | Step 1 of 5');
    expect(stepCounter('Add Project', 3, 4)).toBe('Add Project | Step 4 of 4');
  });
});
