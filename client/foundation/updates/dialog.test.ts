import { describe, expect, it } from 'vitest';
import { downloadPercent, opensDialog } from './dialog';
import type { UpdateStatus } from './updates';

const available: UpdateStatus = { status: 'available', version: '0.2.13', body: '', currentVersion: '0.2.12' };

describe('opensDialog', () => {
  it('opens for an update found, and for the steps of a manual check', () => {
    const cases: [UpdateStatus, boolean, boolean][] = [
      [available, false, true],
      [available, true, true],
      [{ status: 'checking' }, true, true],
      [{ status: 'checking' }, false, false],
      [{ status: 'up_to_date', currentVersion: '0.2.12' }, true, true],
      [{ status: 'up_to_date', currentVersion: '0.2.12' }, false, false],
      [{ status: 'idle' }, true, false],
      [{ status: 'downloading', progress: 1, total: 2 }, false, false],
      [{ status: 'ready' }, false, false],
      [{ status: 'error', message: 'x' }, false, false]
    ];
    for (const [status, manual, opens] of cases) expect(opensDialog(status, manual), `${status.status} ${manual}`).toBe(opens);
  });
});

describe('downloadPercent', () => {
  it('rounds the share downloaded, and stays at 0 without a size', () => {
    expect(downloadPercent({ status: 'downloading', progress: 0, total: 1000 })).toBe(0);
    expect(downloadPercent({ status: 'downloading', progress: 5, total: 1000 })).toBe(1);
    expect(downloadPercent({ status: 'downloading', progress: 4, total: 1000 })).toBe(0);
    expect(downloadPercent({ status: 'downloading', progress: 999, total: 1000 })).toBe(100);
    expect(downloadPercent({ status: 'downloading', progress: 500, total: 0 })).toBe(0);
    expect(downloadPercent({ status: 'downloading', progress: 2000, total: 1000 })).toBe(100);
    expect(downloadPercent({ status: 'ready' })).toBe(0);
  });
});
