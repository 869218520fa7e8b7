import { describe, expect, it } from 'vitest';
import { signInRedirect } from './session-expiry';

describe('signInRedirect', () => {
  it.each([
    ['/dashboard', '', '/auth?returnTo=%2Fdashboard'],
    ['/o1/p1/contracts', '?search=a%20b&page=2', '/auth?returnTo=%2Fo1%2Fp1%2Fcontracts%3Fsearch%3Da%2520b%26page%3D2'],
    ['/', '', '/auth?returnTo=%2F'],
    ['/development', '', '/auth?returnTo=%2Fdevelopment'],
    ['/auth', '', null],
    ['/auth/verify-email', '?email=a', null],
    ['/public/docs/1', '', null],
    ['/add-org', '?inline=true', null],
    ['/onboarding', '', null],
    ['/dev/x', '', null]
  ])('%s%s → %s', (path, search, target) => {
    expect(signInRedirect(path, search)).toBe(target);
  });
});
