import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('./fetch', () => ({ apiFetch: vi.fn() }));
const { apiFetch } = await import('./fetch');
const { deleteFromStorage, recordFileKey, storageFileUrl, storageKey, storageUploadPath, uploadMailImage, uploadToStorage } =
  await import('./storage');
const { sanitizeFileName } = await import('./file-name');
const { parseResponseUploadError, parseXhrUploadError } = await import('./upload-errors');
const { randomId } = await import('./ids');

const URL_SAFE = /^[A-Za-z0-9_-]{21}$/;

beforeEach(() => vi.mocked(apiFetch).mockReset());
afterEach(() => {
  delete (globalThis as Record<string, unknown>).__OSTREL__;
});

describe('sanitizeFileName', () => {
  it.each([
    ['Site plan #2 (rev A).pdf', 'Site-plan-2-(rev-A).pdf'],
    ['a  b\tc.txt', 'a-b-c.txt'],
    ['q&a: 50% {draft} <v1>*?.doc', 'q-a-50-draft-v1-.doc'],
    ["it's \"x\" @home + `y` | z = w!$.png", 'it-s-x-home-y-z-w-.png'],
    ['back\\slash/forward.dwg', 'back-slash-forward.dwg'],
    ['plain.pdf', 'plain.pdf']
  ])('%s → %s', (name, expected) => {
    expect(sanitizeFileName(name)).toBe(expected);
  });
});

describe('storage keys and URLs', () => {
  it('draws 21 URL-safe characters for a random identifier', () => {
    const ids = new Set(Array.from({ length: 200 }, randomId));
    expect(ids.size).toBe(200);
    for (const id of ids) expect(id).toMatch(URL_SAFE);
  });

  it('names an upload by prefix, identifier and extension', () => {
    expect(storageKey('Report.Final.PDF', 'equipment/manuals/')).toMatch(/^equipment\/manuals\/[A-Za-z0-9_-]{21}\.PDF$/);
    expect(storageKey('README')).toMatch(URL_SAFE);
  });

  it('names a record attachment by area, record, identifier and sanitized name', () => {
    expect(recordFileKey('contracts', 'c-9', 'Site plan #2.pdf')).toMatch(/^contracts\/c-9\/[A-Za-z0-9_-]{21}-Site-plan-2\.pdf$/);
  });

  it('sends a key with slashes as one path segment', () => {
    expect(storageFileUrl('contracts/c-9/x y.pdf', 'preview')).toBe('/api/files/storage/contracts%2Fc-9%2Fx%20y.pdf?preview=true');
    expect(storageFileUrl('a/b', 'download')).toBe('/api/files/storage/a%2Fb?download=true');
  });

  it('encodes the upload query, with project and organisation when given', () => {
    expect(storageUploadPath('a/b c.pdf', 'application/pdf', { projectId: 'p&1', organisationId: 'o 2' })).toBe(
      '/api/files/storage?key=a%2Fb+c.pdf&contentType=application%2Fpdf&projectId=p%261&organisationId=o+2'
    );
  });
});

describe('storage calls', () => {
  const file = new File(['hello'], 'photo.jpg', { type: 'image/jpeg' });

  it('uploads one multipart field and returns the stored file', async () => {
    vi.mocked(apiFetch).mockResolvedValue(Response.json({ key: 'k', name: 'photo.jpg', size: 5, type: 'image/jpeg' }));
    await expect(uploadToStorage(file, 'photos/')).resolves.toMatchObject({ key: 'k' });
    const [path, init] = vi.mocked(apiFetch).mock.calls[0];
    const query = new URL(path, 'https://x').searchParams;
    expect(query.get('key')).toMatch(/^photos\/[A-Za-z0-9_-]{21}\.jpg$/);
    expect(query.get('contentType')).toBe('image/jpeg');
    expect(init?.method).toBe('POST');
    const body = init?.body as FormData;
    expect([...body.keys()]).toEqual(['file']);
  });

  it.each([
    ['upload', () => uploadToStorage(file), 'Upload failed: 413'],
    ['mail image upload', () => uploadMailImage(file, 'p1', 'o1'), 'Upload failed: 413'],
    ['delete', () => deleteFromStorage('a/b'), 'Delete failed: 413']
  ])('a failed %s throws its status', async (_, call, text) => {
    vi.mocked(apiFetch).mockResolvedValue(new Response('no', { status: 413 }));
    await expect(call()).rejects.toThrow(text);
  });

  it('deletes by key in the query', async () => {
    vi.mocked(apiFetch).mockResolvedValue(new Response(null, { status: 204 }));
    await deleteFromStorage('contracts/c-9/x.pdf');
    expect(vi.mocked(apiFetch).mock.calls[0]).toEqual([
      '/api/files/storage?key=contracts%2Fc-9%2Fx.pdf',
      { method: 'DELETE' }
    ]);
  });
});

describe('upload error text', () => {
  it.each([
    ['the service’s error', 400, 'Bad Request', '{"error":"File type not allowed"}', 'File type not allowed'],
    ['the status text for a body without error', 500, 'Internal Server Error', '{"message":"x"}', 'Upload failed: Internal Server Error'],
    ['the status text for a body that is not JSON', 502, 'Bad Gateway', '<html>', 'Upload failed: Bad Gateway'],
    ['the storage limit for a bare 403', 403, 'Forbidden', '', 'Storage limit exceeded'],
    ['the service’s error on a 403', 403, 'Forbidden', '{"error":"No permission to upload"}', 'No permission to upload']
  ])('reports %s', async (_, status, statusText, body, expected) => {
    expect(await parseResponseUploadError(new Response(body, { status, statusText }))).toBe(expected);
    const request = { status, statusText, responseText: body } as XMLHttpRequest;
    expect(parseXhrUploadError(request)).toBe(expected);
  });
});
