// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('$foundation/api/fetch', () => ({ apiFetch: vi.fn() }));
const { apiFetch } = await import('$foundation/api/fetch');
const { followUpExternalSignIn, needsFollowUp } = await import('./sign-in-follow-up');
const { readRememberedAccounts } = await import('./remembered-accounts');

beforeEach(() => {
  sessionStorage.clear();
  localStorage.clear();
  vi.mocked(apiFetch).mockReset();
});

describe('followUpExternalSignIn', () => {
  it('drops the mark and the flag, then remembers the Google and Microsoft accounts', async () => {
    sessionStorage.setItem('pending_oauth_info_fetch', '1');
    vi.mocked(apiFetch).mockResolvedValue(
      Response.json({
        success: true,
        google: { email: 'ann@example.com', name: 'Ann Lee' },
        microsoft: null,
        apple: { email: 'ann@icloud.example', name: 'Ann' }
      })
    );
    const replace = vi.fn();
    const url = new URL('https://app.example/o1/dashboard?fromOAuth=true&tab=2');
    expect(needsFollowUp(url)).toBe(true);
    await followUpExternalSignIn(url, replace, 42);
    expect(replace).toHaveBeenCalledWith(new URL('https://app.example/o1/dashboard?tab=2'));
    expect(sessionStorage.getItem('pending_oauth_info_fetch')).toBeNull();
    expect(readRememberedAccounts()).toEqual({
      google: { provider: 'google', email: 'ann@example.com', name: 'Ann Lee', lastUsed: 42 }
    });
  });

  it('only logs a failed fetch and leaves an unmarked address alone', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    vi.mocked(apiFetch).mockRejectedValue(new Error('offline'));
    const replace = vi.fn();
    await followUpExternalSignIn(new URL('https://app.example/dashboard'), replace);
    expect(replace).not.toHaveBeenCalled();
    expect(error).toHaveBeenCalled();
    expect(needsFollowUp(new URL('https://app.example/dashboard'))).toBe(false);
  });
});
