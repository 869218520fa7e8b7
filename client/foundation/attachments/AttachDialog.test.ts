// @vitest-environment jsdom
import { fireEvent, render, screen, waitFor, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const apiFetch = vi.hoisted(() => vi.fn<(path: string, init?: RequestInit) => Promise<Response>>());
const showError = vi.hoisted(() => vi.fn());
vi.mock('$foundation/api/fetch', () => ({ apiFetch }));
vi.mock('$foundation/api/messages', async (original) => ({
  ...(await original<typeof import('$foundation/api/messages')>()),
  showError
}));

const { default: AttachDialog } = await import('./AttachDialog.svelte');

const json = (body: unknown, status = 200) =>
  new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } });

const DOCUMENTS = {
  success: true,
  documents: { data: [{ id: 'd2', documentNumber: 'A-101', revision: 'C', documentName: 'Site plan', fileSize: 2048, contentType: 'application/pdf' }] },
  allDocuments: [
    { id: 'd1', documentNumber: 'A-101', revision: 'B', documentName: 'Site plan (old)' },
    { id: 'd2', documentNumber: 'A-101', revision: 'C', documentName: 'Site plan' }
  ]
};

function photos(album: string | null) {
  return album === 'al1'
    ? { success: true, photos: [{ id: 'ph2', fileName: 'IMG_2.jpg' }], albums: [], breadcrumbs: [{ id: 'al1', name: 'Level 1' }] }
    : { success: true, photos: [{ id: 'ph1', fileName: 'IMG_1.jpg' }], albums: [{ id: 'al1', name: 'Level 1' }], breadcrumbs: [] };
}

function serve(path: string): Response {
  const url = new URL(path, 'https://service.test');
  if (url.pathname.endsWith('/documents/register')) return json(DOCUMENTS);
  if (url.pathname.endsWith('/photos')) return json(photos(url.searchParams.get('album')));
  if (url.pathname.startsWith('/api/meetings/')) return json({ success: true, data: [], available: false });
  return json({ success: false, message: 'Not found' }, 404);
}

const fetched = () => apiFetch.mock.calls.map(([path]) => path);

function open(props: Record<string, unknown> = {}) {
  const onAttach = vi.fn();
  const onFileUpload = vi.fn();
  const onOpenChange = vi.fn();
  const view = render(AttachDialog, {
    open: true,
    organisationId: 'o1',
    projectId: 'p1',
    onAttach,
    onFileUpload,
    onOpenChange,
    ...props
  });
  return { onAttach, onFileUpload, onOpenChange, view };
}

beforeEach(() => {
  localStorage.clear();
  apiFetch.mockImplementation(async (path) => serve(path));
});

afterEach(() => {
  apiFetch.mockReset();
  showError.mockReset();
  document.body.innerHTML = '';
});

describe('the attach dialog', () => {
  it('puts the upload tab first and opens on it', async () => {
    open({ enabledSources: ['documents', 'upload'], contextLabel: 'RFI-004' });
    expect(screen.getByRole('dialog', { name: 'Attach to RFI-004' })).toBeTruthy();
    const tabs = screen.getAllByRole('tab');
    expect(tabs.map((tab) => tab.textContent?.trim())).toEqual(['Upload', 'Documents', 'All Sources', 'Recent']);
    expect(screen.getByRole('tab', { name: 'Upload' }).getAttribute('aria-selected')).toBe('true');
    expect(screen.getByRole('button', { name: 'Choose Files' })).toBeTruthy();
    expect(screen.getByText('Drag & drop files here')).toBeTruthy();
    // Nothing is listed until a record source is chosen.
    expect(apiFetch).not.toHaveBeenCalled();
  });

  it('attaches a picked record at once without multi-select and remembers it', async () => {
    const { onAttach, onOpenChange } = open({ enabledSources: ['documents'] });
    await fireEvent.click(await screen.findByRole('button', { name: 'Site plan' }));
    expect(onAttach).toHaveBeenCalledExactlyOnceWith({
      referenceType: 'document',
      referenceId: 'd2',
      fileName: 'Site plan',
      fileSize: 2048,
      contentType: 'application/pdf'
    });
    expect(onOpenChange).toHaveBeenLastCalledWith(false);
    expect(JSON.parse(localStorage.getItem('ostrel-recent-attachments-p1') ?? '[]')[0].ref.referenceId).toBe('d2');
  });

  it('takes a record out of the tray when it is picked a second time', async () => {
    const { onAttach } = open({ enabledSources: ['documents'], multiSelect: true });
    const row = await screen.findByRole('checkbox', { name: 'Site plan' });
    await fireEvent.click(row);
    expect(screen.getByRole('button', { name: 'Attach (1)' })).toBeTruthy();
    await fireEvent.click(row);
    const attach = screen.getByRole('button', { name: 'Attach' }) as HTMLButtonElement;
    expect(attach.disabled).toBe(true);
    expect((row as HTMLInputElement).checked).toBe(false);
    expect(within(screen.getByRole('list', { name: 'Selected items' })).queryAllByRole('listitem')).toHaveLength(0);

    await fireEvent.click(row);
    await fireEvent.click(screen.getByRole('button', { name: 'Attach (1)' }));
    expect(onAttach).toHaveBeenCalledTimes(1);
    expect(onAttach.mock.calls[0][0]).toMatchObject({ referenceType: 'document', referenceId: 'd2' });
  });

  it('switches to every revision with "All revisions"', async () => {
    open({ enabledSources: ['documents'] });
    await screen.findByRole('button', { name: 'Site plan' });
    expect(screen.queryByRole('button', { name: 'Site plan (old)' })).toBeNull();
    await fireEvent.click(screen.getByRole('checkbox', { name: 'All revisions' }));
    expect(screen.getByRole('button', { name: 'Site plan (old)' })).toBeTruthy();
  });

  it('fetches the photos again for every album, though they were loaded before', async () => {
    open({ enabledSources: ['photos'] });
    await screen.findByRole('button', { name: 'IMG_1.jpg' });
    await fireEvent.click(screen.getByRole('button', { name: 'Level 1' }));
    expect(await screen.findByRole('button', { name: 'IMG_2.jpg' })).toBeTruthy();
    await fireEvent.click(screen.getByRole('button', { name: 'Photos' }));
    await screen.findByRole('button', { name: 'IMG_1.jpg' });
    expect(fetched()).toEqual(['/api/project/o1/p1/photos', '/api/project/o1/p1/photos?album=al1', '/api/project/o1/p1/photos']);
  });

  it('fetches a source once per opening', async () => {
    open({ enabledSources: ['documents', 'photos'] });
    await screen.findByRole('button', { name: 'Site plan' });
    await fireEvent.click(screen.getByRole('tab', { name: 'Photos' }));
    await screen.findByRole('button', { name: 'IMG_1.jpg' });
    await fireEvent.click(screen.getByRole('tab', { name: 'Documents' }));
    await screen.findByRole('button', { name: 'Site plan' });
    expect(fetched()).toEqual(['/api/project/o1/p1/documents/register', '/api/project/o1/p1/photos']);
  });

  it('says so when a source has no module in this project yet', async () => {
    open({ enabledSources: ['meetings'] });
    expect(await screen.findByText('Not available in this project yet.')).toBeTruthy();
    expect(showError).not.toHaveBeenCalled();
  });

  it('names the source that failed to load', async () => {
    open({ enabledSources: ['contracts'] });
    await waitFor(() => expect(showError).toHaveBeenCalledWith('Failed to load contracts'));
  });

  it('searches every source from "All Sources"', async () => {
    open({ enabledSources: ['documents', 'photos'] });
    await fireEvent.click(screen.getByRole('tab', { name: 'All Sources' }));
    expect(screen.getByText('Type to search across all sources.')).toBeTruthy();
    const search = screen.getByRole('searchbox', { name: 'Search' });
    await fireEvent.input(search, { target: { value: 'img_1' } });
    const group = await screen.findByRole('region', { name: 'Photos' });
    expect(within(group).getByRole('button', { name: 'IMG_1.jpg' })).toBeTruthy();
    expect(screen.queryByRole('region', { name: 'Documents' })).toBeNull();
    await fireEvent.input(search, { target: { value: 'nothing like it' } });
    expect(screen.getByText('No results found.')).toBeTruthy();
  });

  it('adds dropped files to the tray once each with multi-select', async () => {
    const { onFileUpload } = open({ enabledSources: ['upload'], multiSelect: true });
    const input = document.querySelector('input[type="file"]') as HTMLInputElement;
    const plan = new File(['12345'], 'plan.pdf', { type: 'application/pdf' });
    const copy = new File(['54321'], 'plan.pdf', { type: 'application/pdf' });
    const photo = new File(['1'], 'photo.jpg', { type: 'image/jpeg' });
    Object.defineProperty(input, 'files', { value: [plan, copy, photo], configurable: true });
    await fireEvent.change(input);
    expect(screen.getByRole('tab', { name: 'Upload' }).textContent).toContain('2');
    await fireEvent.click(screen.getByRole('button', { name: 'Attach (2)' }));
    expect(onFileUpload.mock.calls.map(([file]) => file)).toEqual([plan, photo]);
  });

  it('shows the recent picks, and says so when there are none', async () => {
    open({ enabledSources: ['documents'] });
    await fireEvent.click(screen.getByRole('tab', { name: 'Recent' }));
    expect(screen.getByText('No recently linked items.')).toBeTruthy();
  });
});
