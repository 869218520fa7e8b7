import { describe, expect, it } from 'vitest';
import { costTypeCodeProblem, formatBudgetCode, splitBudgetCode } from './budget-code';

describe('budget code text', () => {
  it.each([
    ['04.00.MAT', { costCode: '04.00', costType: 'MAT' }],
    ['04.MAT', { costCode: '04', costType: 'MAT' }],
    ['1.2.3.LAB', { costCode: '1.2.3', costType: 'LAB' }],
    ['04', null],
    ['04.', null],
    ['.MAT', null],
    ['', null]
  ])('splits %s at the last dot', (text, expected) => {
    expect(splitBudgetCode(text)).toEqual(expected);
  });

  it('forms the text that splits back', () => {
    const text = formatBudgetCode('04.00', 'MAT');
    expect(text).toBe('04.00.MAT');
    expect(splitBudgetCode(text)).toEqual({ costCode: '04.00', costType: 'MAT' });
  });

  it('refuses a cost type code with a dot, which would split wrongly', () => {
    expect(costTypeCodeProblem('M.AT')).toBeDefined();
    expect(costTypeCodeProblem('MAT')).toBeUndefined();
  });
});
