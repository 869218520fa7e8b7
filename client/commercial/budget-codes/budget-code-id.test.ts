import { describe, expect, it } from 'vitest';
import { formatBudgetCodeId, parseBudgetCodeId } from './budget-code-id';

describe('budget code ids', () => {
  it.each([
    ['plain ids', 'abc', 'xyz'],
    ['ids containing -', 'V1StGXR8_Z5jdHi-6B-yT', 'a-b-c-d'],
    ['ids ending and starting with -', 'code-', '-type']
  ])('round-trips %s', (_name, costCodeId, costTypeId) => {
    const stored = formatBudgetCodeId({ costCodeId, costTypeId });
    expect(parseBudgetCodeId(stored)).toEqual({ costCodeId, costTypeId });
  });

  it('refuses ids that could not be read back', () => {
    expect(() => formatBudgetCodeId({ costCodeId: 'a:b', costTypeId: 'c' })).toThrow();
    expect(() => formatBudgetCodeId({ costCodeId: '', costTypeId: 'c' })).toThrow();
  });

  const known = { costCodeIds: ['a-b', 'a', 'cc1'], costTypeIds: ['c', 'b-c', 't-1'] };

  it.each([
    ['one known pair spells it', 'cc1-t-1', { costCodeId: 'cc1', costTypeId: 't-1' }],
    ['two known pairs spell it (a-b + c, a + b-c)', 'a-b-c', null],
    ['no known pair spells it', 'zz-c', null],
    ['empty', '', null],
    ['a new-form value with an empty side', 'abc:', null]
  ])('reads a legacy value when %s', (_name, value, expected) => {
    expect(parseBudgetCodeId(value, known)).toEqual(expected);
  });

  it('leaves a legacy value unread without known ids', () => {
    expect(parseBudgetCodeId('cc1-t-1')).toBeNull();
  });
});
