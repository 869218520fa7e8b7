// @vitest-environment jsdom
import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { describe, expect, it, vi } from 'vitest';
import ActivityLog from './ActivityLog.svelte';
import type { ActivityEntry } from './activity-texts';

const entries: ActivityEntry[] = [
  { id: '1', timestamp: '2025-03-01T00:00:00Z', action: 'created', userId: 'u1', userName: 'Ada Lovelace' },
  { id: '2', timestamp: '2025-03-03T00:00:00Z', fromStatus: 'draft', toStatus: 'in_review', action: 'submitted', comment: 'Ready', userName: 'Ben Ng' },
  { id: '3', timestamp: '2025-03-02T00:00:00Z', type: 'comment', content: 'Line one\nLine two', userId: 'u3', userName: 'Cy Park' }
];

const box = () => screen.getByRole('textbox', { name: 'Add a comment...' }) as HTMLTextAreaElement;
const send = () => screen.getByRole('button', { name: 'Send' }) as HTMLButtonElement;

describe('ActivityLog', () => {
  it('shows each kind of entry, newest first', () => {
    render(ActivityLog, { entries, statusStyles: { in_review: { label: 'In Review', color: 'warning' } } });
    const items = screen.getAllByRole('listitem');
    expect(items.map((item) => item.textContent?.replace(/\s+/g, ' ').trim())).toEqual([
      expect.stringContaining('Ben Ng changed status from Draft to In Review'),
      expect.stringContaining('Cy Park'),
      expect.stringContaining('Ada Lovelace')
    ]);
    expect(items[0].textContent).toContain('"Ready"');
    expect(screen.getByText('In Review').className).toContain('badge-warning');
    expect(screen.getByText('Draft').className).not.toContain('badge-');
    // Line breaks of a comment survive into the page.
    expect(screen.getByText(/Line one/).textContent).toBe('Line one\nLine two');
    expect(items[2].textContent).toContain('Created record');
    expect(screen.queryByRole('textbox')).toBeNull();
  });

  it('makes names buttons only when the page handles user clicks and the entry has a user id', async () => {
    const onUserClick = vi.fn();
    const { unmount } = render(ActivityLog, { entries, onUserClick });
    expect(screen.queryByRole('button', { name: 'Ben Ng' })).toBeNull();
    await fireEvent.click(screen.getByRole('button', { name: 'Cy Park' }));
    expect(onUserClick).toHaveBeenCalledWith('u3', entries[2]);
    unmount();

    render(ActivityLog, { entries });
    expect(screen.queryByRole('button', { name: 'Cy Park' })).toBeNull();
  });

  it.each([
    [{ loading: true, entries }, 'Loading activity...'],
    [{ error: 'Failed to load activity', entries }, 'Failed to load activity'],
    [{ entries: [] }, 'No activity yet.'],
    [{ entries: [], emptyText: 'No history for this permit.' }, 'No history for this permit.']
  ])('says when there is nothing to list (%#)', (props, text) => {
    render(ActivityLog, props);
    expect(screen.getByText(text)).toBeTruthy();
    expect(screen.queryByRole('list')).toBeNull();
  });

  describe('comment box', () => {
    it('sends the trimmed text, is disabled while blank or sending, and empties on success', async () => {
      let finish: (ok: boolean) => void = () => {};
      const onComment = vi.fn(() => new Promise<boolean>((resolve) => (finish = resolve)));
      render(ActivityLog, { entries: [], onComment });

      expect(send().disabled).toBe(true);
      await fireEvent.input(box(), { target: { value: '   ' } });
      expect(send().disabled).toBe(true);
      await fireEvent.input(box(), { target: { value: '  Poured today \n' } });
      expect(send().disabled).toBe(false);

      await fireEvent.click(send());
      expect(onComment).toHaveBeenCalledWith('Poured today');
      expect(send().disabled).toBe(true);
      await fireEvent.click(send());
      expect(onComment).toHaveBeenCalledOnce();

      finish(true);
      await waitFor(() => expect(box().value).toBe(''));
      expect(send().disabled).toBe(true);
    });

    it('keeps the text when the handler fails or throws', async () => {
      const onComment = vi.fn().mockResolvedValueOnce(false).mockRejectedValueOnce(new Error('offline'));
      vi.spyOn(console, 'error').mockImplementation(() => {});
      render(ActivityLog, { entries: [], onComment, commentPlaceholder: 'Add a comment...' });
      await fireEvent.input(box(), { target: { value: 'Keep me' } });

      await fireEvent.click(send());
      await waitFor(() => expect(send().disabled).toBe(false));
      expect(box().value).toBe('Keep me');

      await fireEvent.click(send());
      await waitFor(() => expect(onComment).toHaveBeenCalledTimes(2));
      await waitFor(() => expect(send().disabled).toBe(false));
      expect(box().value).toBe('Keep me');
    });

    it('empties the box when the handler returns nothing', async () => {
      render(ActivityLog, { entries: [], onComment: () => {} });
      await fireEvent.input(box(), { target: { value: 'Done' } });
      await fireEvent.click(send());
      await waitFor(() => expect(box().value).toBe(''));
    });
  });
});
