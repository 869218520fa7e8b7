// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('./navigation', () => ({ loadPage: vi.fn() }));
vi.mock('./host-services', () => ({ openExternal: vi.fn(async () => {}) }));
vi.mock('$foundation/api/fetch', () => ({ apiFetch: vi.fn() }));

const { loadPage } = await import('./navigation');
const { openExternal } = await import('./host-services');
const { apiFetch } = await import('$foundation/api/fetch');
const { handleDesktopOAuthCallback, handleOAuthDesktop } = await import('./oauth');

function reply(body: unknown) {
  vi.mocked(apiFetch).mockResolvedValue(new Response(JSON.stringify(body), { status: 200 }));
}

beforeEach(() => {
  vi.mocked(loadPage).mockClear();
  vi.mocked(apiFetch).mockReset();
  vi.mocked(openExternal).mockReset();
  sessionStorage.clear();
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

describe('handleDesktopOAuthCallback', () => {
  it('goes back to sign-in without calling the service when the token is missing', async () => {
    await handleDesktopOAuthCallback('ostrel://oauth-callback?returnTo=%2Fsettings');
    expect(apiFetch).not.toHaveBeenCalled();
    expect(loadPage).toHaveBeenCalledWith('/auth?error=missing_token');
  });

  it('exchanges the token and lands on /dashboard when both name /', async () => {
    reply({ success: true, returnTo: '/' });
    await handleDesktopOAuthCallback('ostrel://oauth-callback?token=abc&returnTo=%2F');
    expect(apiFetch).toHaveBeenCalledWith('/api/auth/exchange-token', { method: 'POST', body: '{"token":"abc"}' });
    expect(sessionStorage.getItem('pending_oauth_info_fetch')).toBe('1');
    expect(loadPage).toHaveBeenCalledWith('/dashboard');
  });

  it.each([
    ['the reply’s path first', { success: true, returnTo: '/1/2/contracts' }, '/settings', '/1/2/contracts'],
    ['the callback’s path without one in the reply', { success: true }, '/settings', '/settings'],
    ['/dashboard without either', { success: true }, null, '/dashboard'],
    ['never another origin', { success: true, returnTo: 'https://evil.example/' }, '//evil.example', '/dashboard']
  ])('follows %s', async (_, body, returnTo, expected) => {
    reply(body);
    const query = new URLSearchParams({ token: 't' });
    if (returnTo) query.set('returnTo', returnTo);
    await handleDesktopOAuthCallback(`ostrel://oauth-callback?${query}`);
    expect(loadPage).toHaveBeenCalledWith(expected);
  });

  it('reports a refused exchange and a thrown error apart', async () => {
    reply({ success: false });
    await handleDesktopOAuthCallback('ostrel://oauth-callback?token=t');
    vi.mocked(apiFetch).mockRejectedValue(new Error('offline'));
    await handleDesktopOAuthCallback('ostrel://oauth-callback?token=t');
    expect(vi.mocked(loadPage).mock.calls).toEqual([['/auth?error=token_exchange_failed'], ['/auth?error=callback_error']]);
  });
});

describe('handleOAuthDesktop', () => {
  it('opens the provider in the system browser for the desktop return', async () => {
    await handleOAuthDesktop('google', '/1/2/mail?x=1');
    // Outside the desktop build the service origin is the page's own, hence the relative URL.
    expect(openExternal).toHaveBeenCalledWith('/auth/google?returnTo=%2F1%2F2%2Fmail%3Fx%3D1&native=1&platform=desktop');
  });

  it('returns to sign-in when the browser cannot be opened', async () => {
    vi.mocked(openExternal).mockRejectedValue('not allowed');
    await handleOAuthDesktop('google', '/');
    expect(loadPage).toHaveBeenCalledWith('/auth?error=desktop_oauth_failed');
  });
});
