// @vitest-environment jsdom
import { fireEvent, render, screen, waitFor, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ContractAttachment } from '$commercial/contracts/types';
import type { UploadDeps } from './uploads';
import { contractScope, signedInUser, noReferencesReply } from '$commercial/contracts/contracts.testing';

const showSuccess = vi.hoisted(() => vi.fn());
const showError = vi.hoisted(() => vi.fn());
vi.mock('$foundation/api/messages', async (original) => ({
  ...(await original<typeof import('$foundation/api/messages')>()),
  showSuccess,
  showError
}));

const removeAttachment = vi.hoisted(() => vi.fn());
const listReferences = vi.hoisted(() => vi.fn());
const removeReference = vi.hoisted(() => vi.fn());
vi.mock('./api', async (original) => ({ ...(await original<typeof import('./api')>()), removeAttachment, listReferences, removeReference }));

const { default: ContractAttachments } = await import('./ContractAttachments.svelte');

const scope = contractScope;
const performer = signedInUser;

const stored = (id: string, fileName: string, fileSize = 2048): ContractAttachment => ({
  id,
  documentType: 'general',
  fileName,
  fileSize,
  storageKey: `contracts/c1/x-${fileName}`,
  contentType: null,
  visibility: 'host-only',
  uploadedAt: '2026-03-03T01:00:00Z',
  uploadedBy: { name: 'Marcus Reid', email: 'm@x.test' },
  hasThumbnail: false,
  thumbnailKey: null,
  metadata: null
});

function setUp(attachments: ContractAttachment[] = [], deps?: UploadDeps) {
  const onTimeline = vi.fn();
  const onChanged = vi.fn();
  render(ContractAttachments, { scope, attachments, readOnly: false, performer, onTimeline, onChanged, uploadDeps: deps });
  return { onTimeline, onChanged };
}

const files = () => within(screen.getByRole('list', { name: 'Files' }));

beforeEach(() => {
  listReferences.mockResolvedValue(noReferencesReply);
});

afterEach(() => {
  vi.clearAllMocks();
  document.body.innerHTML = '';
});

describe('contract attachments', () => {
  it('lists files with their size and offers a preview only for the file types that have one', () => {
    setUp([stored('a1', 'plan.pdf', 1536), stored('a2', 'model.ifc', 3 * 1024 * 1024)]);
    expect(files().getByText(/^1\.5 KB/)).toBeTruthy();
    expect(files().getByText(/^3\.0 MB/)).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Preview: plan.pdf' })).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Preview: model.ifc' })).toBeNull();
  });

  it('marks a failed upload and goes on with the next file', async () => {
    const attach = vi
      .fn()
      .mockResolvedValueOnce({ ok: false, status: 400, body: { success: false, error: 'File not found' } })
      .mockResolvedValueOnce({ ok: true, status: 200, body: { success: true, attachment: stored('new', 'two.csv'), message: 'Attachment added' } });
    const deps: UploadDeps = {
      send: vi.fn(async () => ({ key: 'contracts/c1/k', name: 'n', size: 1, type: 't' })),
      attach,
      discard: vi.fn(async () => {})
    };
    const { onTimeline, onChanged } = setUp([], deps);
    const input = document.querySelector('input[type=file]') as HTMLInputElement;
    const chosen = [new File(['1'], 'one.pdf'), new File(['2'], 'two.csv')];
    Object.defineProperty(input, 'files', { value: chosen, configurable: true });
    await fireEvent.change(input);

    await waitFor(() => expect(onChanged).toHaveBeenCalledOnce());
    expect(showError).toHaveBeenCalledWith('File not found', {});
    expect(showSuccess).toHaveBeenCalledWith('Attachment added');
    expect(files().getByText('Upload failed')).toBeTruthy();
    expect(files().getByText('two.csv')).toBeTruthy();
    expect(onTimeline).toHaveBeenCalledExactlyOnceWith('contract.attachment.created', { fileName: 'two.csv' });

    await fireEvent.click(screen.getByRole('button', { name: 'Dismiss: one.pdf' }));
    expect(files().queryByText('one.pdf')).toBeNull();
  });

  it('asks before deleting a file, then removes it', async () => {
    removeAttachment.mockResolvedValue({ ok: true, status: 200, body: { success: true, message: 'Attachment removed' } });
    const { onTimeline } = setUp([stored('a1', 'plan.pdf')]);
    await fireEvent.click(screen.getByRole('button', { name: 'Delete: plan.pdf' }));
    const dialog = screen.getByRole('dialog', { name: 'Delete attachment?' });
    expect(removeAttachment).not.toHaveBeenCalled();
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Delete' }));

    await waitFor(() => expect(showSuccess).toHaveBeenCalledWith('Attachment removed'));
    expect(removeAttachment).toHaveBeenCalledWith(scope, 'a1');
    expect(screen.queryByRole('list', { name: 'Files' })).toBeNull();
    expect(onTimeline).toHaveBeenCalledWith('contract.attachment.deleted', { fileName: 'plan.pdf' });
  });

  it('keeps a file the service would not delete and says why', async () => {
    removeAttachment.mockResolvedValue({ ok: false, status: 403, body: { success: false, message: 'Forbidden' } });
    setUp([stored('a1', 'plan.pdf')]);
    await fireEvent.click(screen.getByRole('button', { name: 'Delete: plan.pdf' }));
    await fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Delete' }));
    await waitFor(() => expect(showError).toHaveBeenCalledWith('Forbidden'));
    expect(files().getByText('plan.pdf')).toBeTruthy();
  });

  it('removes a reference, saying so, or says it failed', async () => {
    listReferences.mockResolvedValue({
      ok: true,
      status: 200,
      body: { success: true, data: [{ id: 'r1', referenceType: 'document', referenceId: 'd1', fileName: 'Drawing A', fileSize: null, contentType: null, dateCreated: '' }] }
    });
    removeReference.mockResolvedValueOnce({ ok: false, status: 500, body: null }).mockResolvedValueOnce({ ok: true, status: 200, body: { success: true } });
    setUp();
    const remove = await screen.findByRole('button', { name: /^Remove: / });
    await fireEvent.click(remove);
    await waitFor(() => expect(showError).toHaveBeenCalledWith('Failed to remove reference'));
    await fireEvent.click(screen.getByRole('button', { name: /^Remove: / }));
    await waitFor(() => expect(showSuccess).toHaveBeenCalledWith('Reference removed'));
    expect(removeReference).toHaveBeenLastCalledWith(scope, 'r1');
    expect(screen.getByText('No references attached.')).toBeTruthy();
  });
});
