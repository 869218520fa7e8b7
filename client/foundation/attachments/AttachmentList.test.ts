// @vitest-environment jsdom
import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Attachment } from './api';

const apiFetch = vi.hoisted(() => vi.fn<(path: string, init?: RequestInit) => Promise<Response>>());
const showError = vi.hoisted(() => vi.fn());
const saveBlob = vi.hoisted(() => vi.fn());
vi.mock('$foundation/api/fetch', () => ({ apiFetch }));
vi.mock('$foundation/api/download', () => ({ saveBlob }));
vi.mock('$foundation/api/messages', async (original) => ({
  ...(await original<typeof import('$foundation/api/messages')>()),
  showError
}));

const { default: AttachmentList } = await import('./AttachmentList.svelte');

const json = (body: unknown, status = 200) =>
  new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } });

const reference: Attachment = { id: 'a1', referenceType: 'document', referenceId: 'd1', fileName: 'Site plan.pdf' };
const gone: Attachment = { id: 'a2', referenceType: 'contract', referenceId: 'c9', fileName: 'HC-01 — Main works' };
const photo: Attachment = {
  id: 'a3',
  referenceType: 'file',
  referenceId: null,
  storageKey: 'attachments/r1/x-photo.png',
  fileName: 'photo.png',
  fileSize: 2048,
  contentType: 'image/png'
};
const sheet: Attachment = { ...photo, id: 'a4', storageKey: 'attachments/r1/y-costs.xlsx', fileName: 'costs.xlsx', contentType: null };

// Each test has its own project: resolutions are cached per project for the whole page.
let project = 0;
let projectId = '';

function resolveBody(init?: RequestInit) {
  const { references } = JSON.parse(String(init?.body)) as { references: { referenceType: string; referenceId: string }[] };
  return {
    success: true,
    data: references.map((pair) =>
      pair.referenceId === 'd1'
        ? { ...pair, modulePath: 'documents/d1', displayNumber: 'DOC-001', displayName: 'Site plan', status: 'Approved', fileSize: 4096, missing: false }
        : { ...pair, modulePath: null, displayNumber: null, displayName: null, status: null, missing: true }
    )
  };
}

function show(attachments: Attachment[], props: Record<string, unknown> = {}) {
  const onRemove = vi.fn();
  const view = render(AttachmentList, { attachments, organisationId: 'o1', projectId, onRemove, ...props });
  return { onRemove, view };
}

const createObjectURL = vi.fn(() => 'blob:preview-1');
const revokeObjectURL = vi.fn();

beforeEach(() => {
  projectId = `p${++project}`;
  apiFetch.mockImplementation(async (path, init) => {
    if (path.endsWith('/resolve-references')) return json(resolveBody(init));
    if (path.includes('photo.png')) return new Response('png', { status: 200 });
    return json({ success: false }, 500);
  });
  Object.assign(URL, { createObjectURL, revokeObjectURL });
});

afterEach(() => {
  apiFetch.mockReset();
  showError.mockReset();
  saveBlob.mockReset();
  createObjectURL.mockClear();
  revokeObjectURL.mockClear();
  vi.restoreAllMocks();
  document.body.innerHTML = '';
});

describe('the attachment list', () => {
  it('says when there is nothing', () => {
    show([]);
    expect(screen.getByText('No attachments added')).toBeTruthy();
  });

  it('resolves references into titles and opens them in a new window in the browser', async () => {
    const open = vi.spyOn(window, 'open').mockImplementation(() => null);
    show([reference, gone, photo]);
    const button = await screen.findByRole('button', { name: 'Open in new tab: DOC-001 — Site plan' });
    expect(screen.getByText('Document · Approved · 4KB')).toBeTruthy();
    // Only references are sent, once each.
    const resolves = apiFetch.mock.calls.filter(([path]) => path.endsWith('/resolve-references'));
    expect(resolves).toHaveLength(1);
    expect(resolves[0][0]).toBe(`/api/project/o1/${projectId}/resolve-references`);
    expect(JSON.parse(String(resolves[0][1]?.body))).toEqual({
      references: [
        { referenceType: 'document', referenceId: 'd1' },
        { referenceType: 'contract', referenceId: 'c9' }
      ]
    });
    // A reference that did not resolve keeps its saved name and cannot be opened.
    expect(screen.getByText('HC-01 — Main works')).toBeTruthy();
    expect(screen.queryByRole('button', { name: /^Open in new tab: HC-01/ })).toBeNull();
    await fireEvent.click(button);
    await waitFor(() => expect(open).toHaveBeenCalledWith(`/o1/${projectId}/documents/d1`, '_blank', 'noopener'));
  });

  it('does not resolve again while the set of attachments stays the same', async () => {
    const { view } = show([reference]);
    await screen.findByRole('button', { name: 'Open in new tab: DOC-001 — Site plan' });
    await view.rerender({ attachments: [{ ...reference }] });
    await view.rerender({ attachments: [{ ...reference }, photo] });
    expect(apiFetch.mock.calls.filter(([path]) => path.endsWith('/resolve-references'))).toHaveLength(1);
  });

  it('names every action after its item and hides removal when read-only', async () => {
    const { onRemove } = show([photo, sheet]);
    expect(screen.getByRole('button', { name: 'Preview: photo.png' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Download: photo.png' })).toBeTruthy();
    await fireEvent.click(screen.getByRole('button', { name: 'Remove: costs.xlsx' }));
    expect(onRemove).toHaveBeenCalledWith(sheet);
    expect(screen.getByText('png · 2KB')).toBeTruthy();
    document.body.innerHTML = '';
    show([photo], { readonly: true });
    expect(screen.queryByRole('button', { name: 'Remove: photo.png' })).toBeNull();
  });

  it('previews an image from a local copy and frees it when the preview closes', async () => {
    show([photo]);
    await fireEvent.click(screen.getByRole('button', { name: 'Preview: photo.png' }));
    const image = (await screen.findByRole('img', { name: 'photo.png' })) as HTMLImageElement;
    expect(image.src).toBe('blob:preview-1');
    expect(apiFetch).toHaveBeenCalledWith('/api/files/storage/attachments%2Fr1%2Fx-photo.png?preview=true', expect.anything());
    expect(revokeObjectURL).not.toHaveBeenCalled();
    await fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(revokeObjectURL).toHaveBeenCalledWith('blob:preview-1');
  });

  it('offers a download where a file type has no preview', async () => {
    show([sheet]);
    await fireEvent.click(screen.getByRole('button', { name: 'Preview: costs.xlsx' }));
    expect(await screen.findByText('Preview not available for this file type')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Download' })).toBeTruthy();
    expect(apiFetch).not.toHaveBeenCalled();
  });

  it('saves the fetched bytes, and says so when the download fails', async () => {
    show([photo, sheet]);
    await fireEvent.click(screen.getByRole('button', { name: 'Download: photo.png' }));
    await waitFor(() => expect(saveBlob).toHaveBeenCalledWith(expect.anything(), 'photo.png'));
    expect(apiFetch).toHaveBeenCalledWith('/api/files/storage/attachments%2Fr1%2Fx-photo.png?download=true', expect.anything());
    await fireEvent.click(screen.getByRole('button', { name: 'Download: costs.xlsx' }));
    await waitFor(() => expect(showError).toHaveBeenCalledWith('Failed to download file'));
  });
});
