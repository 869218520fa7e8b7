import { describe, expect, it } from 'vitest';
import { mobileAppUrlAction } from './mobile';

describe('mobileAppUrlAction', () => {
  it.each([
    ['com.ostrel.app://oauth-success?token=1', { kind: 'sign-in' }],
    ['com.ostrel.app://auth/reset-password?code=9', { kind: 'route', path: '/auth/reset-password?code=9' }],
    ['com.ostrel.app://auth/verify', { kind: 'route', path: '/auth/verify' }],
    ['com.ostrel.app://settings', { kind: 'ignore' }],
    ['https://example.com/auth/x', { kind: 'ignore' }]
  ])('%s', (url, action) => {
    expect(mobileAppUrlAction(url)).toEqual(action);
  });
});
