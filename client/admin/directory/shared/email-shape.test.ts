import { describe, expect, it } from 'vitest';
import { looksLikeEmail } from './email-shape';

describe('looksLikeEmail', () => {
  it.each([
    ['ada@example.com', true],
    ['  ada@example.com  ', true],
    ['a.b+c@sub.example.com.au', true],
    ['a@b.c', true],
    ['', false],
    ['ada', false],
    ['ada@example', false],
    ['@example.com', false],
    ['ada@.com', false],
    ['ada@example.', false],
    ['ada lovelace@example.com', false],
    ['ada@@example.com', false],
    ['ada@exa@mple.com', false]
  ])('%j → %s', (text, expected) => {
    expect(looksLikeEmail(text)).toBe(expected);
  });
});
