import { describe, expect, it, vi } from 'vitest';
import { uploadContractFile, type UploadDeps } from './uploads';

const scope = { organisationId: 'o1', projectId: 'p1', contractId: 'c1' };
const file = new File(['x'], 'Site plan.pdf', { type: 'application/pdf' });

function deps(fields: Partial<UploadDeps> = {}): UploadDeps {
  return {
    send: vi.fn(async (path: string) => ({ key: new URL(`https://x.test${path}`).searchParams.get('key') ?? '', name: 'f', size: 1, type: 'x' })),
    attach: vi.fn(async () => ({ ok: true, status: 200, body: { success: true, attachment: { id: 'a1' } as never, message: 'Attachment added' } })),
    discard: vi.fn(async () => {}),
    ...fields
  };
}

describe('uploading a contract file', () => {
  it('stores the file under the contract for the project, then attaches the stored key', async () => {
    const given = deps();
    const outcome = await uploadContractFile(scope, file, undefined, given);
    expect(outcome).toEqual({ ok: true, attachment: { id: 'a1' }, message: 'Attachment added' });
    const path = new URL(`https://x.test${vi.mocked(given.send).mock.calls[0][0]}`);
    const key = path.searchParams.get('key') ?? '';
    expect(key).toMatch(/^contracts\/c1\/[A-Za-z0-9_-]{21}-Site-plan\.pdf$/);
    expect(path.searchParams.get('projectId')).toBe('p1');
    expect(path.searchParams.get('organisationId')).toBe('o1');
    expect(given.attach).toHaveBeenCalledWith(scope, key, 'Site plan.pdf');
    expect(given.discard).not.toHaveBeenCalled();
  });

  it('says which file failed when storing it fails, with the cause beneath', async () => {
    const given = deps({ send: vi.fn(async () => Promise.reject(new Error('Storage limit exceeded'))) });
    expect(await uploadContractFile(scope, file, undefined, given)).toEqual({
      ok: false,
      error: 'Failed to upload Site plan.pdf',
      reason: 'Storage limit exceeded'
    });
    expect(given.attach).not.toHaveBeenCalled();
  });

  it.each([
    [{ success: false, error: 'File not found' }, 'File not found'],
    [{ success: false }, 'Failed to upload Site plan.pdf'],
    [null, 'Failed to upload Site plan.pdf']
  ])('shows the service error of a refused attachment (%j) and takes the stored file back', async (body, error) => {
    const given = deps({ attach: vi.fn(async () => ({ ok: false, status: 400, body })) as UploadDeps['attach'] });
    expect(await uploadContractFile(scope, file, undefined, given)).toEqual({ ok: false, error });
    expect(given.discard).toHaveBeenCalledWith(expect.stringMatching(/^contracts\/c1\//));
  });
});
