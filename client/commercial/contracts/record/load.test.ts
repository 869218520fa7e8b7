import { beforeEach, describe, expect, it, vi } from 'vitest';
import { loadContractLayout } from './load';
import type { Contract } from '$commercial/contracts/types';

const contract = { id: 'c1', contractNumber: 'SC-001', title: 'Earthworks' } as Contract;

const reply = (status: number, body: unknown) =>
  Promise.resolve(new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } }));

describe('the contract layout load', () => {
  beforeEach(() => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
  });

  it('reads the contract and the host flag and depends on the contract', async () => {
    const depends = vi.fn();
    const fetcher = vi.fn(() => reply(200, { success: true, contract, isHost: true }));
    const result = await loadContractLayout('o1', 'p1', 'c1', depends, fetcher);
    expect(fetcher).toHaveBeenCalledWith('/api/project/o1/p1/contracts/c1/layout', expect.objectContaining({ method: 'GET' }));
    expect(depends).toHaveBeenCalledWith('app:contract');
    expect(result).toEqual({ contractLayout: { contract, isHost: true }, layoutStatus: 200 });
  });

  it.each([403, 404])('shows nothing of the contract on %i, even one shown before', async (status) => {
    await loadContractLayout('o1', 'p1', 'c2', vi.fn(), () => reply(200, { success: true, contract, isHost: false }));
    const result = await loadContractLayout('o1', 'p1', 'c2', vi.fn(), () => reply(status, { success: false, message: 'Contract not found' }));
    expect(result).toEqual({ contractLayout: null, layoutStatus: status });
  });

  it('keeps the contract shown for the same address when a reload fails, and only for it', async () => {
    await loadContractLayout('o1', 'p1', 'c3', vi.fn(), () => reply(200, { success: true, contract, isHost: true }));
    const failed = await loadContractLayout('o1', 'p1', 'c3', vi.fn(), () => reply(500, {}));
    expect(failed).toEqual({ contractLayout: { contract, isHost: true }, layoutStatus: 500 });
    const thrown = await loadContractLayout('o1', 'p1', 'c3', vi.fn(), () => Promise.reject(new Error('offline')));
    expect(thrown.contractLayout?.contract.id).toBe('c1');
    expect(thrown.layoutStatus).toBe(0);
    const other = await loadContractLayout('o1', 'p1', 'c4', vi.fn(), () => reply(500, {}));
    expect(other.contractLayout).toBeNull();
  });
});
