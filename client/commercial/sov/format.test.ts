import { describe, expect, it } from 'vitest';
import { codeLabel, formatQuantity, moneyFormatter, splitBudgetCode, taxRateLabel } from './format';

describe('moneyFormatter', () => {
  it.each([
    ['AUD', 1234.5, '$1,234.50'],
    ['AUD', -1234.5, '-$1,234.50'],
    ['USD', 10, 'USD 10.00'],
    ['NZD', -0.456, '-NZD 0.46'],
    ['XYZAB', -5, 'XYZAB -5.00'],
    ['', 1, '$1.00']
  ])('%s %s reads %s', (currency, value, expected) => {
    expect(moneyFormatter(currency)(value).replace(/\u00a0/g, ' ')).toBe(expected);
  });
});

describe('labels', () => {
  it('names tax rates, codes and quantities', () => {
    expect(taxRateLabel({ id: 'g', name: 'GST', code: 'GST', rate: 10, isDefault: true })).toBe('GST (10%)');
    expect(taxRateLabel({ id: 'g', name: '', code: 'FRE', rate: 0, isDefault: false })).toBe('FRE - 0%');
    expect(codeLabel({ code: '04', name: 'Concrete', level: 0 })).toBe('04 - Concrete');
    expect(formatQuantity(1234.56789)).toBe('1,234.5679');
    expect(formatQuantity(null)).toBe('');
  });

  it.each([
    ['04.00.MAT', { costCode: '04.00', costType: 'MAT' }],
    ['MAT', null],
    [null, null]
  ])('splitBudgetCode(%j)', (code, expected) => {
    expect(splitBudgetCode(code)).toEqual(expected);
  });
});
