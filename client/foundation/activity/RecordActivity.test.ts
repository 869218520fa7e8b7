// @vitest-environment jsdom
import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('$foundation/api/fetch', () => ({ apiFetch: vi.fn() }));
vi.mock('$foundation/api/messages', async (original) => ({
  ...(await original<typeof import('$foundation/api/messages')>()),
  showError: vi.fn()
}));

import { apiFetch } from '$foundation/api/fetch';
import { showError } from '$foundation/api/messages';
import RecordActivity from './RecordActivity.svelte';

const base = '/api/project/org-1/prj-1/records/rec-1';
const json = (status: number, body: unknown) => new Response(JSON.stringify(body), { status });

let stored: object[];
let commentReply: () => Response;

beforeEach(() => {
  vi.clearAllMocks();
  stored = [{ id: 'e1', timestamp: '2025-03-01T00:00:00Z', action: 'created', userName: 'Ada Lovelace' }];
  commentReply = () => json(200, { success: true, data: {} });
  vi.mocked(apiFetch).mockImplementation(async (path, init) => {
    if (path === `${base}/activity`) return json(200, { success: true, data: stored });
    if (path === `${base}/comments` && init?.method === 'POST') return commentReply();
    return json(404, { success: false, message: 'Record not found' });
  });
});

const props = { organisationId: 'org-1', projectId: 'prj-1', recordId: 'rec-1' };
const activityCalls = () => vi.mocked(apiFetch).mock.calls.filter(([path]) => path === `${base}/activity`).length;

describe('RecordActivity', () => {
  it("loads the record's entries and reloads when the refresh key changes", async () => {
    const { rerender } = render(RecordActivity, { ...props, refreshKey: 1 });
    expect(screen.getByText('Loading activity...')).toBeTruthy();
    await screen.findByText('Created record');
    expect(activityCalls()).toBe(1);

    stored = [...stored, { id: 'e2', timestamp: '2025-03-02T00:00:00Z', action: 'issued', userName: 'Ada Lovelace' }];
    await rerender({ ...props, refreshKey: 2 });
    await screen.findByText('Issued record');
    expect(activityCalls()).toBe(2);
  });

  it('posts a comment and reloads the entries', async () => {
    render(RecordActivity, props);
    await screen.findByText('Created record');
    stored = [...stored, { id: 'e3', timestamp: '2025-03-02T00:00:00Z', type: 'comment', content: 'Formwork checked', userName: 'Ada Lovelace' }];

    await fireEvent.input(screen.getByRole('textbox', { name: 'Add a comment...' }), { target: { value: ' Formwork checked ' } });
    await fireEvent.click(screen.getByRole('button', { name: 'Send' }));

    await screen.findByText('Formwork checked');
    const post = vi.mocked(apiFetch).mock.calls.find(([path]) => path === `${base}/comments`);
    expect(JSON.parse(String(post?.[1]?.body))).toEqual({ content: 'Formwork checked' });
    expect((screen.getByRole('textbox') as HTMLTextAreaElement).value).toBe('');
  });

  it.each([
    ['the service refuses', () => json(500, { success: false }), 'Failed to add comment'],
    ['the service says why', () => json(400, { success: false, message: 'Comment is too long' }), 'Comment is too long']
  ])('says so and keeps the text when %s', async (_, reply, text) => {
    commentReply = reply;
    render(RecordActivity, props);
    await screen.findByText('Created record');
    await fireEvent.input(screen.getByRole('textbox'), { target: { value: 'Hello' } });
    await fireEvent.click(screen.getByRole('button', { name: 'Send' }));
    await waitFor(() => expect(showError).toHaveBeenCalledWith(text));
    expect((screen.getByRole('textbox') as HTMLTextAreaElement).value).toBe('Hello');
  });

  it("shows the service's words when the entries cannot be read", async () => {
    render(RecordActivity, { ...props, recordId: 'other' });
    await screen.findByText('Record not found');
  });
});
