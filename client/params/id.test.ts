import { describe, expect, it } from 'vitest';
import { match } from './id';

describe('the id matcher', () => {
  it.each([
    ['V1StGXR8_Z5jdHi6B-myT', true],
    ['a', true],
    ['x'.repeat(64), true],
    ['x'.repeat(65), false],
    ['', false],
    ['favicon.ico', false],
    ['robots.txt', false],
    ['a b', false],
    ['%2e%2e', false]
  ])('%j → %s', (param, expected) => {
    expect(match(param)).toBe(expected);
  });
});
