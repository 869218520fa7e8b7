import { describe, expect, it } from 'vitest';
import { codeDigits, createAutoSubmitGuard } from './code-input';

describe('codeDigits', () => {
  it.each([
    ['123 456', '123456'],
    ['code: 98-76-54-32', '987654'],
    ['abc', '']
  ])('%j → %j', (text, digits) => expect(codeDigits(text)).toBe(digits));
});

describe('createAutoSubmitGuard', () => {
  it('fires once for a completed code, not while a submission runs, and again after the code changes', () => {
    const guard = createAutoSubmitGuard();
    const seen = [
      guard.shouldSubmit('12345', false),
      guard.shouldSubmit('123456', true),
      guard.shouldSubmit('123456', false),
      guard.shouldSubmit('123456', false),
      guard.shouldSubmit('12345', false),
      guard.shouldSubmit('123457', false)
    ];
    expect(seen).toEqual([false, false, true, false, false, true]);
  });
});
