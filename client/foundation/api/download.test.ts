// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('./fetch', () => ({ apiFetch: vi.fn() }));
const { apiFetch } = await import('./fetch');
const { downloadFile } = await import('./download');
const { installFakeHost } = await import('$foundation/platform/fake-host');

let clicked: { href: string; download: string }[];
beforeEach(() => {
  vi.useFakeTimers();
  clicked = [];
  vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
    clicked.push({ href: this.getAttribute('href')!, download: this.download });
  });
  URL.createObjectURL = vi.fn(() => 'blob:local/1');
  URL.revokeObjectURL = vi.fn();
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.mocked(apiFetch).mockReset();
  delete (globalThis as Record<string, unknown>).__OSTREL__;
});

describe('downloadFile', () => {
  it('in the browser clicks a link to the file and leaves the fetch to the browser', async () => {
    await downloadFile('/api/files/storage/a%2Fb?download=true', 'plan.pdf');
    expect(clicked).toEqual([{ href: '/api/files/storage/a%2Fb?download=true', download: 'plan.pdf' }]);
    expect(apiFetch).not.toHaveBeenCalled();
    expect(document.querySelector('a')).toBeNull();
  });

  it('on the desktop saves a local copy and releases it afterwards', async () => {
    const host = installFakeHost();
    vi.mocked(apiFetch).mockResolvedValue(new Response('pdf bytes'));
    await downloadFile('/api/files/storage/a%2Fb?download=true', 'plan.pdf');
    expect(clicked).toEqual([{ href: 'blob:local/1', download: 'plan.pdf' }]);
    vi.runAllTimers();
    expect(URL.revokeObjectURL).toHaveBeenCalledWith('blob:local/1');
    host.remove();
  });

  it('on the desktop throws the status of a failed download', async () => {
    installFakeHost();
    vi.mocked(apiFetch).mockResolvedValue(new Response('', { status: 404 }));
    await expect(downloadFile('/api/x', 'x.pdf')).rejects.toThrow('Download failed: 404');
    expect(clicked).toEqual([]);
  });
});
