import { describe, expect, it } from 'vitest';
import {
  CLAIM_START_INVALID,
  INVALID_DATE,
  TITLE_TOO_LONG,
  TITLE_TOO_SHORT,
  currencyCode,
  positiveWholeNumber,
  validDate,
  validateTitle,
  wholeNumberOrNull
} from './validation';

describe('contract field rules', () => {
  it.each([
    ['', TITLE_TOO_SHORT],
    ['  A  ', TITLE_TOO_SHORT],
    ['AB', undefined],
    [' Bulk earthworks ', undefined],
    ['x'.repeat(200), undefined],
    ['x'.repeat(201), TITLE_TOO_LONG]
  ])('title %j → %s', (title, expected) => {
    expect(validateTitle(title)).toBe(expected);
  });

  it.each([
    ['', undefined],
    ['  ', undefined],
    [null, undefined],
    ['1', undefined],
    [' 30 ', undefined],
    [45, undefined],
    ['0', CLAIM_START_INVALID],
    ['-3', CLAIM_START_INVALID],
    ['2.5', CLAIM_START_INVALID],
    ['1e3', CLAIM_START_INVALID],
    ['ten', CLAIM_START_INVALID],
    ['99999999999999999999', CLAIM_START_INVALID]
  ])('whole number %j → %s', (text, expected) => {
    expect(positiveWholeNumber(text, CLAIM_START_INVALID)).toBe(expected);
  });

  it('reads an optional whole number as null when empty', () => {
    expect(wholeNumberOrNull('')).toBeNull();
    expect(wholeNumberOrNull(' 14 ')).toBe(14);
  });

  it.each([
    ['', undefined],
    ['2025-02-28', undefined],
    ['2024-02-29', undefined],
    ['2025-02-29', INVALID_DATE],
    ['2025-13-01', INVALID_DATE],
    ['2025-1-5', INVALID_DATE],
    ['05/01/2025', INVALID_DATE],
    ['0001-01-01', INVALID_DATE]
  ])('date %j → %s', (text, expected) => {
    expect(validDate(text)).toBe(expected);
  });

  it.each([
    ['', 'AUD'],
    ['usd', 'USD'],
    [' n z d ', 'NZD'],
    ['EURO12X', 'EUROX'],
    ['123', 'AUD']
  ])('currency %j → %s', (text, expected) => {
    expect(currencyCode(text)).toBe(expected);
  });
});
