// @vitest-environment jsdom
import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';

const apiFetch = vi.hoisted(() => vi.fn<(path: string, init?: RequestInit) => Promise<Response>>());
const showSuccess = vi.hoisted(() => vi.fn());
vi.mock('$foundation/api/fetch', () => ({ apiFetch }));
vi.mock('$foundation/api/messages', async (original) => ({
  ...(await original<typeof import('$foundation/api/messages')>()),
  showSuccess
}));

const { default: RecordAttachments } = await import('./RecordAttachments.svelte');

const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status });
const BASE = '/api/project/o1/p7/records/r1/attachments';

afterEach(() => {
  apiFetch.mockReset();
  showSuccess.mockReset();
  document.body.innerHTML = '';
});

describe('a record page attachment block', () => {
  it('attaches picked records one after another, then reads the list again and tells the page', async () => {
    let stored: { id: string; referenceType: string; referenceId: string; fileName: string }[] = [];
    apiFetch.mockImplementation(async (path, init) => {
      if (path === BASE && init?.method === 'POST') {
        const body = JSON.parse(String(init.body)) as { referenceId: string; fileName: string };
        stored = [...stored, { id: `a${stored.length + 1}`, referenceType: 'document', ...body }];
        return json({ success: true, attachment: stored.at(-1) });
      }
      if (path === BASE) return json({ success: true, data: stored });
      if (path.endsWith('/documents/register'))
        return json({ success: true, documents: { data: [{ id: 'd1', documentName: 'Plan A' }, { id: 'd2', documentName: 'Plan B' }] } });
      if (path.endsWith('/resolve-references')) return json({ success: true, data: [] });
      return json({ success: false }, 404);
    });
    const onChange = vi.fn();
    render(RecordAttachments, { organisationId: 'o1', projectId: 'p7', recordId: 'r1', contextLabel: 'RFI-004', enabledSources: ['documents'], onChange });
    expect(await screen.findByText('No attachments added')).toBeTruthy();

    await fireEvent.click(screen.getByRole('button', { name: 'Attach' }));
    expect(screen.getByRole('dialog', { name: 'Attach to RFI-004' })).toBeTruthy();
    await fireEvent.click(await screen.findByRole('checkbox', { name: 'Plan A' }));
    await fireEvent.click(screen.getByRole('checkbox', { name: 'Plan B' }));
    await fireEvent.click(screen.getByRole('button', { name: 'Attach (2)' }));

    await waitFor(() => expect(onChange).toHaveBeenCalledTimes(2));
    expect(showSuccess).toHaveBeenCalledWith('Attachment added');
    const writes = apiFetch.mock.calls.filter(([, init]) => init?.method === 'POST' && !String(init.body).includes('references'));
    expect(writes.map(([, init]) => JSON.parse(String(init?.body)).referenceId)).toEqual(['d1', 'd2']);
    expect(await screen.findByText('Plan B')).toBeTruthy();
    expect(screen.getByText('Plan A')).toBeTruthy();
  });

  it('offers no attaching or removing when read-only', async () => {
    apiFetch.mockResolvedValue(json({ success: true, data: [{ id: 'a1', referenceType: 'file', referenceId: null, storageKey: 'k.pdf', fileName: 'k.pdf' }] }));
    render(RecordAttachments, { organisationId: 'o1', projectId: 'p7', recordId: 'r1', readonly: true });
    expect(await screen.findByText('k.pdf')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Attach' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Remove: k.pdf' })).toBeNull();
  });
});
