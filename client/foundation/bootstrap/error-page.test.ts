import { describe, expect, it } from 'vitest';
import { errorCopy, redirectsToSignIn } from './error-page';

describe('errorCopy', () => {
  it.each([
    [404, 'Page Not Found', "The page you're looking for doesn't exist."],
    [403, 'Access Denied', "You don't have permission to access this resource."],
    [410, 'Link Expired', 'This link has expired and is no longer accessible.'],
    [500, 'Server Error', 'Something went wrong. Please try again later.'],
    [418, 'Something went wrong', 'Please try again or contact support if the problem persists.'],
    [503, 'Something went wrong', 'Please try again or contact support if the problem persists.']
  ])('%i reads "%s"', (status, heading, line) => {
    expect(errorCopy(status)).toEqual({ heading, line });
  });
});

describe('redirectsToSignIn', () => {
  it.each([
    [500, '/1/2/contracts', true, true],
    [500, '/auth', true, false],
    [500, '/auth/reset-password', true, false],
    [500, '/authors', true, true],
    [500, '/1/2/contracts', false, false],
    [404, '/1/2/contracts', true, false]
  ])('status %i on %s (native %s) → %s', (status, path, native, expected) => {
    expect(redirectsToSignIn(status, path, native)).toBe(expected);
  });
});
