import { afterEach, describe, expect, it, vi } from 'vitest';

const apiFetch = vi.hoisted(() => vi.fn<(path: string, init?: RequestInit) => Promise<Response>>());
vi.mock('$foundation/api/fetch', () => ({ apiFetch }));

const { loadContractSettings } = await import('./load');

const ids = { organisationId: 'o1', projectId: 'p1', contractId: 'c1' };
const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status });
const host = () => Promise.resolve({ contractLayout: { contract: { id: 'c1' }, isHost: true } });

afterEach(() => vi.clearAllMocks());

describe('loading the settings tab', () => {
  it('depends on the contract and does not ask for a partner', async () => {
    const depends = vi.fn();
    const partner = () => Promise.resolve({ contractLayout: { contract: { id: 'c1' }, isHost: false } });
    await expect(loadContractSettings(ids, depends, partner)).resolves.toEqual({ settingsData: null, settingsStatus: 'partner' });
    expect(depends).toHaveBeenCalledWith('app:contract');
    expect(apiFetch).not.toHaveBeenCalled();
  });

  it('keeps what it had when a reload fails, and drops it when the contract is refused', async () => {
    apiFetch.mockResolvedValueOnce(json({ success: true, contract: { id: 'c1' }, isHost: true }));
    const first = await loadContractSettings(ids, vi.fn(), host);
    expect(apiFetch).toHaveBeenCalledWith('/api/project/o1/p1/contracts/c1/settings', expect.objectContaining({ method: 'GET' }));
    expect(first).toEqual({ settingsData: { contract: { id: 'c1' }, isHost: true }, settingsStatus: 'ready' });

    apiFetch.mockResolvedValueOnce(json({ success: false }, 500));
    vi.spyOn(console, 'error').mockImplementation(() => {});
    await expect(loadContractSettings(ids, vi.fn(), host)).resolves.toEqual(first);

    apiFetch.mockResolvedValueOnce(json({ success: false, message: 'Contract not found' }, 404));
    await expect(loadContractSettings(ids, vi.fn(), host)).resolves.toEqual({ settingsData: null, settingsStatus: 'denied' });
  });

  it('does not show another contract\'s settings after a failure', async () => {
    apiFetch.mockRejectedValueOnce(new TypeError('offline'));
    vi.spyOn(console, 'error').mockImplementation(() => {});
    await expect(loadContractSettings({ ...ids, contractId: 'c2' }, vi.fn(), host)).resolves.toEqual({ settingsData: null, settingsStatus: 'failed' });
  });
});
