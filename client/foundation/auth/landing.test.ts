import { describe, expect, it } from 'vitest';
import { landingPath } from './landing';

describe('landingPath', () => {
  it.each([
    ['/', true, '/dashboard'],
    ['/', false, '/'],
    ['/onboarding', true, '/onboarding'],
    ['/auth/verify-email?email=a%40b.co', false, '/auth/verify-email?email=a%40b.co']
  ])('%s on native=%s → %s', (redirectTo, native, expected) => {
    expect(landingPath(redirectTo, native)).toBe(expected);
  });
});
