import { describe, expect, it } from 'vitest';
import { BUSINESS_NUMBER_TOO_LONG, BUSINESS_NUMBER_TOO_SHORT, businessNumberError } from './business-number';

describe('the directory business number rule', () => {
  it.each([
    ['', null],
    ['   ', null],
    ['12', BUSINESS_NUMBER_TOO_SHORT],
    // Separators do not count towards the length.
    ['1 2', BUSINESS_NUMBER_TOO_SHORT],
    ['1-2.', BUSINESS_NUMBER_TOO_SHORT],
    ['123', null],
    ['1'.repeat(50), null],
    ['1'.repeat(51), BUSINESS_NUMBER_TOO_LONG],
    ['1 '.repeat(50), null]
  ])('judges %j as %j', (typed, message) => {
    expect(businessNumberError(typed)).toBe(message);
  });

  it('says the short case in the words people read', () => {
    expect(BUSINESS_NUMBER_TOO_SHORT).toBe('Business number must be at least 3 characters');
  });
});
