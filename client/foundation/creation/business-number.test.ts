import { describe, expect, it } from 'vitest';
import { cleanBusinessNumber } from './business-number';

describe('business numbers', () => {
  it.each([
    ['41 602 118 953', '41602118953'],
    ['41-602.118 953', '41602118953'],
    [' 12 345-678.901 ', '12345678901'],
    ['  12\t34\n56  ', '123456'],
    ['AB-12..34', 'AB1234'],
    ['', ''],
    [null, ''],
    [undefined, '']
  ])('cleans %j to %j', (typed, cleaned) => {
    expect(cleanBusinessNumber(typed)).toBe(cleaned);
  });
});
