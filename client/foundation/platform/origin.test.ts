import { afterEach, describe, expect, it } from 'vitest';
import { installFakeHost, type FakeHost } from './fake-host';
import { getServiceOrigin, resolveUrl } from './origin';

type Scope = Record<string, unknown>;
const scope = globalThis as unknown as Scope;
let host: FakeHost | undefined;

afterEach(() => {
  host?.remove();
  host = undefined;
  delete scope.__OSTREL_MOBILE__;
});

function onMobile() {
  scope.__OSTREL_MOBILE__ = { isNativePlatform: () => true };
}

describe('resolveUrl', () => {
  it.each([
    // [platform, given, expected]
    ['web', '/api/layout', '/api/layout'],
    ['web', 'https://other.example/x', 'https://other.example/x'],
    ['desktop', '/api/layout', 'https://localhost:8443/api/layout'],
    ['desktop', 'api/layout', 'https://localhost:8443/api/layout'],
    ['desktop', 'https://files.example/a.pdf', 'https://files.example/a.pdf'],
    ['desktop', 'http://plain.example/a', 'http://plain.example/a'],
    ['desktop', 'blob:ostrel-app://localhost/1234', 'blob:ostrel-app://localhost/1234'],
    ['desktop', 'data:text/plain,hi', 'data:text/plain,hi'],
    ['mobile', '/api/files/storage/a%2Fb?preview=true', 'https://localhost:8443/api/files/storage/a%2Fb?preview=true']
  ])('on %s turns %s into %s', (platform, given, expected) => {
    if (platform === 'desktop') host = installFakeHost();
    if (platform === 'mobile') onMobile();
    expect(resolveUrl(given)).toBe(expected);
  });
});

describe('getServiceOrigin', () => {
  it('is empty in the browser, so paths stay on the page’s own origin', () => {
    expect(getServiceOrigin()).toBe('');
  });

  it('prefers the origin the desktop host was started with, without a trailing slash', () => {
    host = installFakeHost({}, 'https://127.0.0.1:40123/');
    expect(getServiceOrigin()).toBe('https://127.0.0.1:40123');
  });

  it('falls back to the build setting on the desktop and on mobile', () => {
    host = installFakeHost();
    expect(getServiceOrigin()).toBe('https://localhost:8443');
    host.remove();
    host = undefined;
    onMobile();
    expect(getServiceOrigin()).toBe('https://localhost:8443');
  });
});
