import { describe, expect, it } from 'vitest';
import { formatMoney, formatProgress, formatRegisterMoney, formatSignedMoney, normaliseCurrency, parseAmount } from './money';

// Intl separates a currency code from the number with a no-break space; the tables read plainly.
const plain = (text: string) => text.replace(/\u00a0/g, ' ');

describe('formatMoney (two decimals)', () => {
  it.each([
    ['a negative amount keeps its sign', -1500, 'AUD', '-$1,500.00'],
    ['a positive amount', 1234.5, 'AUD', '$1,234.50'],
    ['no currency is AUD', 12, null, '$12.00'],
    ['a blank currency is AUD', 12, '  ', '$12.00'],
    ['a code in lower case', 12, 'aud', '$12.00'],
    ['a valid code outside the old fixed list keeps its currency', 1500, 'CHF', 'CHF 1,500.00'],
    ['another currency', -3000, 'USD', '-USD 3,000.00'],
    ['an invalid code shows before the number, never as AUD', 1500, 'AU$', 'AU$ 1,500.00'],
    ['an invalid code with a negative amount', -5, 'XYZAB', 'XYZAB -5.00'],
    ['empty text shows nothing', '', 'AUD', ''],
    ['null shows nothing', null, 'AUD', ''],
    ['non-numeric text shows nothing', 'n/a', 'AUD', ''],
    ['numbers as text with commas', '1,234,567.891', 'AUD', '$1,234,567.89'],
    ['negative text', '-1500.00', 'AUD', '-$1,500.00'],
    ['accounting brackets are negative', '(1,500)', 'AUD', '-$1,500.00'],
    ['text with its symbol', '$2,000', 'AUD', '$2,000.00'],
    ['a tiny negative rounds to zero without a sign', -0.004, 'AUD', '$0.00'],
    ['not finite', Number.NaN, 'AUD', '']
  ])('%s', (_, value, currency, expected) => {
    expect(plain(formatMoney(value, currency))).toBe(expected);
  });
});

describe('formatRegisterMoney (whole units, "- -" when missing)', () => {
  it.each([
    ['a negative amount', -1500, 'AUD', '-$1,500'],
    ['cents are rounded', 1234.56, 'AUD', '$1,235'],
    ['zero', 0, 'AUD', '$0'],
    ['the row’s own currency', 3000, 'CHF', 'CHF 3,000'],
    ['an invalid code', 3000, 'NOPE!', 'NOPE! 3,000'],
    ['empty text', '', 'AUD', '- -'],
    ['null', null, 'AUD', '- -'],
    ['undefined', undefined, 'AUD', '- -'],
    ['non-numeric text', 'abc', 'AUD', '- -'],
    ['two decimal points', '1.2.3', 'AUD', '- -'],
    ['a lone minus', '-', 'AUD', '- -'],
    ['numbers as text with commas', '12,000', 'USD', 'USD 12,000']
  ])('%s', (_, value, currency, expected) => {
    expect(plain(formatRegisterMoney(value, currency))).toBe(expected);
  });
});

describe('formatSignedMoney', () => {
  it.each([
    [1500, '+$1,500.00'],
    [-1500, '-$1,500.00'],
    [0, '+$0.00'],
    [-0.001, '+$0.00'],
    ['', '']
  ])('%j reads %s', (value, expected) => {
    expect(plain(formatSignedMoney(value, 'AUD'))).toBe(expected);
  });
});

describe('helpers', () => {
  it('parses amounts and codes', () => {
    expect(parseAmount(' -1,234.5 ')).toBe(-1234.5);
    expect(parseAmount('-0')).toBe(0);
    expect(parseAmount(Number.POSITIVE_INFINITY)).toBeNull();
    expect(normaliseCurrency(' nzd ')).toBe('NZD');
    expect(normaliseCurrency(undefined)).toBe('AUD');
  });

  it.each([
    [42.25, '42.3%'],
    [0, '0.0%'],
    [null, '- -'],
    [Number.NaN, '- -']
  ])('formatProgress(%j) reads %s', (value, expected) => {
    expect(formatProgress(value)).toBe(expected);
  });
});
