// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { Connectivity } from './connectivity.svelte';

function tracked() {
  const announce = { offline: vi.fn(), online: vi.fn() };
  return { connectivity: new Connectivity(announce), announce };
}

describe('Connectivity', () => {
  it('shows nothing for the first reading, even an offline one', () => {
    const { connectivity, announce } = tracked();
    connectivity.update(false);
    expect(connectivity.isOnline).toBe(false);
    expect(connectivity.connectionType).toBe('none');
    expect(connectivity.initialized).toBe(true);
    expect(announce.offline).not.toHaveBeenCalled();
  });

  it('announces each change once, and nothing for a repeated reading', () => {
    const { connectivity, announce } = tracked();
    connectivity.update(true);
    connectivity.update(false);
    connectivity.update(false);
    connectivity.update(true);
    expect(announce.offline).toHaveBeenCalledTimes(1);
    expect(announce.online).toHaveBeenCalledTimes(1);
    expect(connectivity.connectionType).toBe('unknown');
  });

  it('follows the window’s online and offline events', () => {
    const { connectivity, announce } = tracked();
    const stop = connectivity.followBrowser(window);
    window.dispatchEvent(new Event('offline'));
    expect(connectivity.isOnline).toBe(false);
    expect(announce.offline).toHaveBeenCalledTimes(1);
    stop();
    window.dispatchEvent(new Event('online'));
    expect(connectivity.isOnline).toBe(false);
  });
});

describe('announcements', () => {
  it('use the fixed texts for the toast and the background notification', async () => {
    vi.resetModules();
    const toast = { error: vi.fn(), success: vi.fn(), info: vi.fn() };
    const notifyIfBackground = vi.fn(async () => {});
    vi.doMock('svelte-sonner', () => ({ toast }));
    vi.doMock('$foundation/platform/notify', () => ({ notifyIfBackground }));
    const { announceChange } = await import('./connectivity.svelte');
    announceChange.offline();
    announceChange.online();
    expect(toast.error).toHaveBeenCalledWith("You're offline", { description: 'Some features may be unavailable' });
    expect(toast.success).toHaveBeenCalledWith("You're back online", {});
    expect(notifyIfBackground.mock.calls).toEqual([
      ['Network Lost', "You're offline — some features may be unavailable"],
      ['Network Restored', "You're back online"]
    ]);
    vi.doUnmock('svelte-sonner');
    vi.doUnmock('$foundation/platform/notify');
  });
});
