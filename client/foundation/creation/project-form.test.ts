import { afterEach, describe, expect, it } from 'vitest';
import {
  currencyCode,
  detailsGiven,
  END_BEFORE_START,
  formatProjectValue,
  INVALID_DATE,
  isCalendarDate,
  parseAmount,
  projectDetailErrors,
  projectDetailsBody,
  projectNameError,
  projectValueText,
  PROJECT_NAME_REQUIRED,
  PROJECT_NAME_TOO_LONG,
  PROJECT_NAME_TOO_SHORT
} from './project-form';

const details = { projectCode: '', description: '', projectStartDate: '', projectEndDate: '' };
// Node reads TZ again whenever it changes, so one run covers zones on both sides of UTC.
const environment = (globalThis as unknown as { process: { env: Record<string, string | undefined> } }).process.env;
const zone = environment.TZ;

describe('the new project form', () => {
  afterEach(() => {
    environment.TZ = zone;
  });

  it.each([
    ['', PROJECT_NAME_REQUIRED],
    ['   ', PROJECT_NAME_REQUIRED],
    ['A  ', PROJECT_NAME_TOO_SHORT],
    [' A', PROJECT_NAME_TOO_SHORT],
    ['x'.repeat(51), PROJECT_NAME_TOO_LONG],
    [`  ${'x'.repeat(50)}  `, null],
    ['AB', null]
  ])('checks the name %j', (name, error) => {
    expect(projectNameError(name)).toBe(error);
  });

  it.each(['Australia/Sydney', 'America/Los_Angeles'])('checks dates as calendar days in %s', (timeZone) => {
    environment.TZ = timeZone;
    expect(projectDetailErrors({ ...details, projectStartDate: '2026-03-10', projectEndDate: '2026-03-09' })).toEqual({
      projectEndDate: END_BEFORE_START
    });
    expect(projectDetailErrors({ ...details, projectStartDate: '2026-03-10', projectEndDate: '2026-03-10' })).toEqual({});
    expect(projectDetailErrors({ ...details, projectEndDate: '2026-01-01' })).toEqual({});
    expect(projectDetailErrors({ ...details, projectStartDate: '2026-02-30', projectEndDate: '2026-13-01' })).toEqual({
      projectStartDate: INVALID_DATE,
      projectEndDate: INVALID_DATE
    });
    expect([isCalendarDate('2024-02-29'), isCalendarDate('2100-02-29'), isCalendarDate('2026-1-01')]).toEqual([true, false, false]);
  });

  it('sends empty details as null and tells whether any was given', () => {
    expect(projectDetailsBody({ ...details, projectCode: ' P-1 ' })).toEqual({
      projectCode: 'P-1',
      description: null,
      projectStartDate: null,
      projectEndDate: null
    });
    expect(detailsGiven(details)).toBe(false);
    expect(detailsGiven({ ...details, description: 'x' })).toBe(true);
  });

  it('formats the value in its own currency, sign kept, and leaves other text alone', () => {
    expect(formatProjectValue('1250000', 'AUD')).toBe('$1,250,000.00');
    expect(formatProjectValue('1,250,000.5', 'USD')).toBe('USD\u00a01,250,000.50');
    expect(formatProjectValue('-500', 'AUD')).toBe('-$500.00');
    expect(formatProjectValue('about two million', 'AUD')).toBe('about two million');
    expect(formatProjectValue('', 'AUD')).toBe('');
    expect(formatProjectValue('100', 'ZZZZZ')).toBe('100');
  });

  it('sends the value as a plain number, typed text, or null', () => {
    expect(parseAmount('$1,000')).toBe(1000);
    expect(parseAmount('-$1,000.25')).toBe(-1000.25);
    expect(parseAmount('1e5')).toBeNull();
    expect(projectValueText(' 1,250,000 ')).toBe('1250000');
    expect(projectValueText('TBC')).toBe('TBC');
    expect(projectValueText('  ')).toBeNull();
    expect([currencyCode('usd'), currencyCode(''), currencyCode('TOOLONG')]).toEqual(['USD', 'AUD', 'AUD']);
  });
});
