import { afterEach, describe, expect, it, vi } from 'vitest';
import type { UploadSender } from '$foundation/api/upload-transport';
import type { WriteDeps } from './record-writes';

const apiFetch = vi.hoisted(() => vi.fn<(path: string, init?: RequestInit) => Promise<Response>>());
vi.mock('$foundation/api/fetch', () => ({ apiFetch }));

const { attachReference, detachAttachment, uploadAttachment } = await import('./record-writes');

const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status });
const scope = { organisationId: 'o1', projectId: 'p1', recordId: 'r1' };
const base = '/api/project/o1/p1/records/r1/attachments';

function deps(send: UploadSender = vi.fn()) {
  return { send, discard: vi.fn(async () => {}), success: vi.fn(), error: vi.fn() } satisfies WriteDeps;
}

afterEach(() => apiFetch.mockReset());

describe('adding a reference', () => {
  it('posts the pick and says "Attachment added"', async () => {
    apiFetch.mockResolvedValue(json({ success: true, attachment: { id: 'a1' } }));
    const d = deps();
    const reference = { referenceType: 'document' as const, referenceId: 'd1', fileName: 'Site plan', fileSize: 5 };
    expect(await attachReference(scope, reference, d)).toBe(true);
    const [path, init] = apiFetch.mock.calls[0];
    expect(path).toBe(base);
    expect(JSON.parse(String(init?.body))).toEqual({ referenceType: 'document', referenceId: 'd1', fileName: 'Site plan' });
    expect(d.success).toHaveBeenCalledWith('Attachment added');
  });

  it.each([
    ['the service message', json({ success: false, message: 'Referenced record not found' }, 404), 'Referenced record not found'],
    ['the fixed text without one', new Response('oops', { status: 500 }), 'Failed to add attachment']
  ])('shows %s on failure', async (_, response, text) => {
    apiFetch.mockResolvedValue(response);
    const d = deps();
    expect(await attachReference(scope, { referenceType: 'document', referenceId: 'x', fileName: 'x' }, d)).toBe(false);
    expect(d.error).toHaveBeenCalledWith(text);
  });
});

describe('uploading a file', () => {
  const file = new File(['abc'], 'Site plan #2.pdf', { type: 'application/pdf' });

  it("stores it under the record's key for this project, then attaches the stored file", async () => {
    const send = vi.fn<UploadSender>(async (path) => {
      const key = new URL(path, 'https://x.test').searchParams.get('key') ?? '';
      return { key, name: file.name, size: 3, type: file.type };
    });
    apiFetch.mockResolvedValue(json({ success: true, attachment: { id: 'a1' } }));
    const d = deps(send);
    expect(await uploadAttachment(scope, file, undefined, d)).toBe(true);
    const query = new URL(send.mock.calls[0][0], 'https://x.test').searchParams;
    expect(query.get('key')).toMatch(/^attachments\/r1\/[A-Za-z0-9_-]{21}-Site-plan-2\.pdf$/);
    expect(query.get('projectId')).toBe('p1');
    expect(query.get('organisationId')).toBe('o1');
    expect(JSON.parse(String(apiFetch.mock.calls[0][1]?.body))).toEqual({ storageKey: query.get('key') });
    expect(d.success).toHaveBeenCalledWith('File uploaded');
  });

  it('shows the upload error and attaches nothing when the upload fails', async () => {
    const d = deps(vi.fn<UploadSender>(async () => Promise.reject(new Error('Storage limit exceeded'))));
    expect(await uploadAttachment(scope, file, undefined, d)).toBe(false);
    expect(d.error).toHaveBeenCalledWith('Storage limit exceeded');
    expect(apiFetch).not.toHaveBeenCalled();
  });

  it('shows the attach error and takes the stored file back when it cannot be attached', async () => {
    apiFetch.mockResolvedValue(json({ success: false, message: 'File not found' }, 404));
    const d = deps(vi.fn<UploadSender>(async () => ({ key: 'attachments/r1/k', name: 'a', size: 1, type: '' })));
    expect(await uploadAttachment(scope, file, undefined, d)).toBe(false);
    expect(d.error).toHaveBeenCalledWith('File not found');
    expect(d.discard).toHaveBeenCalledWith('attachments/r1/k');
  });
});

describe('removing', () => {
  it('deletes the attachment of this record', async () => {
    apiFetch.mockResolvedValue(json({ success: true }));
    const d = deps();
    expect(await detachAttachment(scope, { id: 'a 1', referenceType: 'file', referenceId: null, fileName: 'x' }, d)).toBe(true);
    expect(apiFetch.mock.calls[0][0]).toBe(`${base}/a%201`);
    expect(apiFetch.mock.calls[0][1]?.method).toBe('DELETE');
    expect(d.success).toHaveBeenCalledWith('Attachment removed');
  });

  it('says "Failed to remove attachment" when the call does not go through', async () => {
    apiFetch.mockRejectedValue(new TypeError('offline'));
    const d = deps();
    expect(await detachAttachment(scope, { id: 'a1', referenceType: 'file', referenceId: null, fileName: 'x' }, d)).toBe(false);
    expect(d.error).toHaveBeenCalledWith('Failed to remove attachment');
  });
});
