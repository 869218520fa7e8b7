import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('./navigation', () => ({ loadPage: vi.fn() }));
vi.mock('./oauth', () => ({ handleDesktopOAuthCallback: vi.fn(async () => {}) }));

const { loadPage } = await import('./navigation');
const { handleDesktopOAuthCallback } = await import('./oauth');
const { deepLinkRoute, handleDesktopDeepLink } = await import('./deep-links');

beforeEach(() => {
  vi.mocked(loadPage).mockClear();
  vi.mocked(handleDesktopOAuthCallback).mockClear();
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

describe('deepLinkRoute', () => {
  it.each([
    ['ostrel://open/42/7/contracts?tab=claims', '/42/7/contracts?tab=claims'],
    ['ostrel://x/dashboard', '/dashboard'],
    ['ostrel:////settings', '/settings'],
    ['ostrel://dashboard', null],
    ['ostrel://', null]
  ])('%s opens %s', (link, route) => {
    expect(deepLinkRoute(link)).toBe(route);
  });
});

describe('handleDesktopDeepLink', () => {
  it('hands the sign-in return to the sign-in module with the whole link', async () => {
    const link = 'ostrel://oauth-callback?token=t1&returnTo=%2Fx';
    await expect(handleDesktopDeepLink(link)).resolves.toBe(true);
    expect(handleDesktopOAuthCallback).toHaveBeenCalledWith(link);
    expect(loadPage).not.toHaveBeenCalled();
  });

  it('loads the route a link names', async () => {
    await expect(handleDesktopDeepLink('ostrel://x/dashboard')).resolves.toBe(true);
    expect(loadPage).toHaveBeenCalledWith('/dashboard');
  });

  it('only logs a link without a route, or one that cannot be parsed', async () => {
    await expect(handleDesktopDeepLink('ostrel://dashboard')).resolves.toBe(false);
    await expect(handleDesktopDeepLink('not a url')).resolves.toBe(false);
    expect(loadPage).not.toHaveBeenCalled();
  });
});
