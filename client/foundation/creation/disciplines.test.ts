import { describe, expect, it } from 'vitest';
import { DISCIPLINE_GROUPS, disciplineLabel, isDiscipline } from './disciplines';

describe('the discipline table', () => {
  it('holds 63 distinct keys in eight groups, in the picker’s order', () => {
    expect(DISCIPLINE_GROUPS.map((group) => group.name)).toEqual([
      'Architecture & Design',
      'Engineering',
      'Construction & Management',
      'Cost & Commercial',
      'Specialist Consultants',
      'Client & Development',
      'Trades',
      'Other'
    ]);
    const keys = DISCIPLINE_GROUPS.flatMap((group) => group.disciplines.map((entry) => entry.key));
    expect(keys).toHaveLength(63);
    expect(new Set(keys).size).toBe(63);
    expect(DISCIPLINE_GROUPS.map((group) => group.disciplines.length)).toEqual([4, 11, 5, 3, 6, 3, 30, 1]);
  });

  it.each([
    ['architect', 'Architect'],
    ['structural_engineer', 'Structural Engineer'],
    ['client_representative', 'Client Representative'],
    ['bca_consultant', 'BCA Consultant'],
    ['hvac_technician', 'HVAC Technician'],
    ['lift_contractor', 'Lift/Elevator Contractor'],
    ['fire_protection_contractor', 'Fire Protection Contractor'],
    ['other', 'Other'],
    // Values outside the table read as they are.
    ['Concrete', 'Concrete'],
    ['Structural Steel', 'Structural Steel'],
    ['', ''],
    [null, ''],
    [undefined, '']
  ])('labels %j as %j', (value, label) => {
    expect(disciplineLabel(value)).toBe(label);
  });

  it('knows its own keys and nothing else', () => {
    expect(isDiscipline('paver')).toBe(true);
    expect(isDiscipline('Paver')).toBe(false);
    expect(isDiscipline('toString')).toBe(false);
  });
});
