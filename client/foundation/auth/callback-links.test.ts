import { describe, expect, it } from 'vitest';
import { accountingCallback, nativeCallback } from './callback-links';

describe('nativeCallback', () => {
  it.each([
    ['//evil.example/x', '/'],
    ['javascript:alert(1)', '/'],
    ['/javascript:alert(1)', '/'],
    [' /JaVaScRiPt:x', '/'],
    ['///DATA:text/html,x', '/'],
    ['', '/'],
    [null, '/'],
    ['/a?b=1', '/a?b=1']
  ])('returnTo %j becomes %j', (returnTo, safe) => {
    const query = new URLSearchParams({ token: 't0k-en_', platform: 'desktop' });
    if (returnTo !== null) query.set('returnTo', returnTo);
    const callback = nativeCallback(query);
    expect(callback.returnTo).toBe(safe);
    expect(callback.link).toBe(`ostrel://oauth-callback?token=t0k-en_&returnTo=${encodeURIComponent(safe)}`);
  });

  it('uses the mobile scheme unless the platform is desktop', () => {
    const link = nativeCallback(new URLSearchParams({ token: 'abc', returnTo: '/1/2/mail' })).link;
    expect(link).toBe('com.ostrel.app://oauth-callback?token=abc&returnTo=%2F1%2F2%2Fmail');
  });
});

describe('accountingCallback', () => {
  it.each([
    [
      { success: 'true', provider: 'xero', returnTo: '/1/settings?tab=a' },
      'com.ostrel.app://accounting-callback?success=true&provider=xero&returnTo=%2F1%2Fsettings%3Ftab%3Da',
      '/1/settings?tab=a&accountingConnected=xero'
    ],
    [
      { success: 'false', error: 'Access denied', returnTo: '//evil' },
      'com.ostrel.app://accounting-callback?success=false&error=Access%20denied&returnTo=%2F',
      '/?accountingError=Access%20denied'
    ]
  ])('%#', (params, link, browserPath) => {
    const callback = accountingCallback(new URLSearchParams(params));
    expect(callback.link).toBe(link);
    expect(callback.browserPath).toBe(browserPath);
  });
});
