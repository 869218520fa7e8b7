import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { loadRootLayout } from './layout-data';

let logged: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  logged = vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  logged.mockRestore();
  vi.useRealTimers();
});

// A fetch that never answers and rejects when its signal aborts, as the transports do.
const hanging = vi.fn((_: string, init?: RequestInit) => {
  return new Promise<Response>((_, reject) => init?.signal?.addEventListener('abort', () => reject(new Error('Request cancelled'))));
});

describe('loadRootLayout', () => {
  it('registers app:layout and merges id, user and header from a successful reply', async () => {
    const depends = vi.fn();
    const header = { organisations: [{ id: 'o1', name: 'Acme' }], projects: [] };
    const fetcher = vi.fn(async (_path: string, _init?: RequestInit) =>
      Response.json({ success: true, id: 'u1', user: { id: 'u1' }, header, extra: 1 })
    );
    const data = await loadRootLayout(depends, {}, fetcher);
    expect(depends).toHaveBeenCalledWith('app:layout');
    expect(data).toEqual({ id: 'u1', user: { id: 'u1' }, header });
    expect(fetcher.mock.calls[0][0]).toBe('/api/layout');
  });

  it('merges the badge counts, reading anything but a count as 0', async () => {
    const fetcher = vi.fn(async () =>
      Response.json({
        success: true,
        header: { organisations: [] },
        badgeCounts: { pendingApprovalsCount: 2, openInspectionIssueCount: 'x', pendingSubmittalReviewCount: -1 }
      })
    );
    const data = await loadRootLayout(vi.fn(), {}, fetcher);
    expect(data.badgeCounts).toEqual({
      pendingApprovalsCount: 2,
      openInspectionIssueCount: 0,
      pendingSubmittalReviewCount: 0,
      myItemsActionRequiredCount: 0
    });
  });

  it('keeps the earlier badge counts when a reply has none', async () => {
    const earlier = { pendingApprovalsCount: 1, openInspectionIssueCount: 0, pendingSubmittalReviewCount: 0, myItemsActionRequiredCount: 0 };
    const fetcher = vi.fn(async () => Response.json({ success: true, header: { projects: [] } }));
    await expect(loadRootLayout(vi.fn(), { badgeCounts: earlier }, fetcher)).resolves.toMatchObject({ badgeCounts: earlier });
  });

  it('skips the request when the header is already there', async () => {
    const fetcher = vi.fn();
    const given = { header: { organisations: [] } };
    await expect(loadRootLayout(vi.fn(), given, fetcher)).resolves.toBe(given);
    expect(fetcher).not.toHaveBeenCalled();
  });

  it('marks a reply without a session', async () => {
    const fetcher = vi.fn(async () => new Response('{}', { status: 401 }));
    await expect(loadRootLayout(vi.fn(), {}, fetcher)).resolves.toEqual({ unauthenticated: true });
  });

  it('gives up after 15 seconds and keeps the data it had', async () => {
    vi.useFakeTimers();
    const loading = loadRootLayout(vi.fn(), { user: null }, hanging);
    await vi.advanceTimersByTimeAsync(15_000);
    await expect(loading).resolves.toEqual({ user: null });
    expect(logged).toHaveBeenCalled();
  });

  it('aborts an earlier layout request when it starts again, quietly', async () => {
    const first = loadRootLayout(vi.fn(), {}, hanging);
    const second = loadRootLayout(vi.fn(), {}, async () => Response.json({ success: true, header: { organisations: [] } }));
    await expect(first).resolves.toEqual({});
    await expect(second).resolves.toMatchObject({ header: { organisations: [] } });
    expect(logged).not.toHaveBeenCalled();
  });
});
