import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('./messages', async (original) => ({
  ...(await original<typeof import('./messages')>()),
  showError: vi.fn(),
  showSuccess: vi.fn()
}));
const { showError, showSuccess } = await import('./messages');
const { downloadStoredFile, previewSource, signedInEmail, signInForChecks, uploadChosenFile } = await import(
  './storage-check'
);
const { installFakeHost } = await import('$foundation/platform/fake-host');

const stored = { key: 'uploads/abc.png', name: 'site photo.png', size: 68, type: 'image/png' };

beforeEach(() => {
  URL.createObjectURL = vi.fn(() => 'blob:local/1');
  URL.revokeObjectURL = vi.fn();
});
afterEach(() => {
  vi.clearAllMocks();
  delete (globalThis as Record<string, unknown>).__OSTREL__;
});

describe('the stored-file check page', () => {
  it('uploads under uploads/ and says so', async () => {
    const upload = vi.fn().mockResolvedValue(stored);
    const file = new File(['x'], 'site photo.png', { type: 'image/png' });
    await expect(uploadChosenFile(file, upload)).resolves.toEqual(stored);
    expect(upload).toHaveBeenCalledWith(file, 'uploads/');
    expect(showSuccess).toHaveBeenCalledWith('Uploaded site photo.png');
  });

  it('shows a failed upload with its reason', async () => {
    const upload = vi.fn().mockRejectedValue(new Error('Upload failed: 401'));
    await expect(uploadChosenFile(new File(['x'], 'a.txt'), upload)).resolves.toBeNull();
    expect(showError).toHaveBeenCalledWith('Failed to upload a.txt: Upload failed: 401');
  });

  it('lets the browser load a preview itself', async () => {
    const fetcher = vi.fn();
    const source = await previewSource(stored.key, fetcher);
    expect(source.src).toBe('/api/files/storage/uploads%2Fabc.png?preview=true');
    expect(fetcher).not.toHaveBeenCalled();
  });

  it('on the desktop shows a local copy and frees it on release', async () => {
    installFakeHost({}, 'https://localhost:8443');
    const fetcher = vi.fn().mockResolvedValue(new Response(new Uint8Array([1, 2, 3])));
    const source = await previewSource(stored.key, fetcher);
    expect(fetcher).toHaveBeenCalledWith('https://localhost:8443/api/files/storage/uploads%2Fabc.png?preview=true');
    expect(source.src).toBe('blob:local/1');
    source.release();
    expect(URL.revokeObjectURL).toHaveBeenCalledWith('blob:local/1');
  });

  it('on the desktop reports a refused preview with the service text', async () => {
    installFakeHost({}, 'https://localhost:8443');
    const fetcher = vi.fn().mockResolvedValue(Response.json({ success: false, error: 'Not found' }, { status: 404 }));
    await expect(previewSource(stored.key, fetcher)).rejects.toThrow('Not found');
  });

  it('downloads with the download URL and the file name; a failure becomes a toast', async () => {
    const download = vi.fn().mockResolvedValue(undefined);
    await downloadStoredFile(stored, download);
    expect(download).toHaveBeenCalledWith('/api/files/storage/uploads%2Fabc.png?download=true', 'site photo.png');

    download.mockRejectedValue(new Error('Download failed: 404'));
    await downloadStoredFile(stored, download);
    expect(showError).toHaveBeenCalledWith('Download failed: 404');
  });

  it('reads the signed-in e-mail, and null without a session', async () => {
    const fetcher = vi
      .fn()
      .mockResolvedValueOnce(Response.json({ success: true, user: { email: 'demo@ostrel.local' } }))
      .mockResolvedValueOnce(Response.json({ success: false }, { status: 401 }));
    await expect(signedInEmail(fetcher)).resolves.toBe('demo@ostrel.local');
    await expect(signedInEmail(fetcher)).resolves.toBeNull();
  });
});

describe('signInForChecks', () => {
  const reply = (status: number, body: unknown) => async () =>
    new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } });

  it.each([
    ['signs in', reply(200, { success: true, redirectTo: '/dev/storage' }), null],
    ['shows the service error', reply(400, { success: false, error: 'Invalid email or password' }), 'Invalid email or password'],
    ['falls back to a fixed text', reply(500, 'nope'), 'Sign-in failed'],
    [
      'reports a network failure',
      async () => {
        throw new TypeError('offline');
      },
      'Network error. Please try again.'
    ]
  ])('%s', async (_name, fetcher, expected) => {
    expect(await signInForChecks('Demo@Ostrel.local ', 'pw', fetcher as never)).toBe(expected);
  });
});
