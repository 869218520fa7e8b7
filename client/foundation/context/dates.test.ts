import { describe, expect, it } from 'vitest';
import { formatDay } from './dates';

describe('formatDay', () => {
  it.each([
    ['2026-03-03', '3 Mar 2026'],
    ['2026-12-31', '31 Dec 2026'],
    ['2026-02-30', null],
    ['2026-3-3', null],
    ['', null],
    [null, null]
  ])('%j → %j', (value, expected) => {
    expect(formatDay(value)).toBe(expected);
  });
});
