import { describe, expect, it, vi } from 'vitest';
import { lazyModule } from './host-services';

describe('lazyModule', () => {
  it('loads once for concurrent first uses and keeps the module', async () => {
    const load = vi.fn(async () => ({ name: 'shell' }));
    const get = lazyModule(load);
    const modules = await Promise.all(Array.from({ length: 5 }, () => get()));
    await get();
    expect(load).toHaveBeenCalledTimes(1);
    expect(new Set(modules).size).toBe(1);
  });

  it('tries again after a failed load', async () => {
    const load = vi.fn().mockRejectedValueOnce(new Error('chunk failed')).mockResolvedValue({ ok: true });
    const get = lazyModule(load);
    await expect(get()).rejects.toThrow('chunk failed');
    await expect(get()).resolves.toEqual({ ok: true });
    expect(load).toHaveBeenCalledTimes(2);
  });
});
