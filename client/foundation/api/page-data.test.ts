import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('./fetch', () => ({ apiFetch: vi.fn() }));
const { apiFetch } = await import('./fetch');
const { loadPageData } = await import('./page-data');
const { createLoadSlot } = await import('./supersede');

let logged: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  vi.mocked(apiFetch).mockReset();
  logged = vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => logged.mockRestore());

describe('loadPageData', () => {
  it('asks for JSON and keeps the body without its success flag', async () => {
    vi.mocked(apiFetch).mockResolvedValue(Response.json({ success: true, contract: { id: 'c1' } }));
    const data = await loadPageData('/api/project/o/p/contracts/c1', { existing: 1 });
    expect(data).toEqual({ existing: 1, contract: { id: 'c1' } });
    expect(vi.mocked(apiFetch).mock.calls[0]).toEqual([
      '/api/project/o/p/contracts/c1',
      { method: 'GET', headers: { Accept: 'application/json' }, signal: undefined }
    ]);
  });

  it.each([
    ['an error status', () => Promise.resolve(Response.json({ success: true, x: 1 }, { status: 500 }))],
    ['success false', () => Promise.resolve(Response.json({ success: false, message: 'no' }))],
    ['a body that is not JSON', () => Promise.resolve(new Response('<html>'))],
    ['a request that throws', () => Promise.reject(new Error('offline'))]
  ])('keeps the given data and logs on %s', async (_, reply) => {
    vi.mocked(apiFetch).mockImplementation(reply);
    await expect(loadPageData('/api/x', { kept: true })).resolves.toEqual({ kept: true });
    expect(logged).toHaveBeenCalled();
  });

  it('says nothing about a load a newer one superseded', async () => {
    vi.mocked(apiFetch).mockImplementation((_, init) => {
      return new Promise((_, reject) => init?.signal?.addEventListener('abort', () => reject(new Error('Request cancelled'))));
    });
    const begin = createLoadSlot();
    const first = loadPageData('/api/x', {}, { signal: begin().signal });
    begin();
    await expect(first).resolves.toEqual({});
    expect(logged).not.toHaveBeenCalled();
  });
});
