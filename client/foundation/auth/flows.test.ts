import { describe, expect, it, vi } from 'vitest';
import { startProviderSignIn } from './provider-flow';
import { signOut } from './sign-out';

describe('startProviderSignIn', () => {
  const steps = () => ({ desktop: vi.fn(async () => {}), mobile: vi.fn(async () => {}), navigate: vi.fn() });

  it.each([
    ['desktop', 'desktop', ['google', '/1/2/mail?x=1']],
    ['mobile', 'mobile', ['google', '/1/2/mail?x=1', '/auth/google?returnTo=%2F1%2F2%2Fmail%3Fx%3D1&loginHint=ann%40example.com']],
    ['web', 'navigate', ['/auth/google?returnTo=%2F1%2F2%2Fmail%3Fx%3D1&loginHint=ann%40example.com']]
  ] as const)('on %s goes through %s', async (platform, used, args) => {
    const flow = steps();
    await startProviderSignIn('google', '/1/2/mail?x=1', 'ann@example.com', platform, flow);
    expect(flow[used]).toHaveBeenCalledWith(...args);
    const others = (['desktop', 'mobile', 'navigate'] as const).filter((name) => name !== used);
    for (const name of others) expect(flow[name]).not.toHaveBeenCalled();
  });

  it('sends no hint for "Use another account"', async () => {
    const flow = steps();
    await startProviderSignIn('microsoft', '/', undefined, 'web', flow);
    expect(flow.navigate).toHaveBeenCalledWith('/auth/microsoft?returnTo=%2F');
  });
});

describe('signOut', () => {
  const steps = (post = vi.fn(async () => {})) => ({ clearDeviceToken: vi.fn(async () => {}), postSignOut: post, navigate: vi.fn() });

  it('in the browser visits the service page without calling the API', async () => {
    const flow = steps();
    await signOut('web', flow);
    expect(flow.postSignOut).not.toHaveBeenCalled();
    expect(flow.navigate).toHaveBeenCalledWith('/auth/signout');
  });

  it.each([
    ['desktop', false],
    ['mobile', true]
  ] as const)('on %s posts sign-out, then loads /auth even when the post fails', async (platform, clears) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const flow = steps(vi.fn(async () => Promise.reject(new Error('offline'))));
    await signOut(platform, flow);
    expect(flow.postSignOut).toHaveBeenCalledOnce();
    expect(flow.clearDeviceToken).toHaveBeenCalledTimes(clears ? 1 : 0);
    expect(flow.navigate).toHaveBeenCalledWith('/auth');
  });
});
