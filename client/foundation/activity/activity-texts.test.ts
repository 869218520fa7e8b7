import { describe, expect, it } from 'vitest';
import {
  actionDetail,
  actionText,
  capitaliseWords,
  commentText,
  entryKind,
  fieldWording,
  formatWhen,
  sortEntries,
  statusBadge,
  userLabel,
  type ActivityEntry
} from './activity-texts';

const at = '2025-03-05T03:30:00Z';
const entry = (fields: Partial<ActivityEntry>): ActivityEntry => ({ timestamp: at, ...fields });

describe('action texts', () => {
  it.each<[string, Partial<ActivityEntry>, string]>([
    ['created', { action: 'created' }, 'Created record'],
    [
      'field change with both values',
      { action: 'field_changed', fieldName: 'dueDate', previousValue: '2025-01-01', newValue: '2025-02-01' },
      'Changed due date from "2025-01-01" to "2025-02-01"'
    ],
    ['field change with only a new value', { action: 'field_changed', fieldName: 'site_area', newValue: 'North' }, 'Set site area to "North"'],
    ['field change with only an old value', { action: 'field_changed', fieldName: 'location', previousValue: 'Level 2' }, 'Cleared location'],
    ['field change with an emptied value', { action: 'field_changed', fieldName: 'location', previousValue: 'Level 2', newValue: '' }, 'Cleared location'],
    ['field change without values', { action: 'field_changed', fieldName: 'notes' }, 'Updated notes'],
    ['field change without a field', { action: 'field_changed', newValue: 3 }, 'Set field to "3"'],
    ['field change of zero', { action: 'field_changed', fieldName: 'quantity', previousValue: 0, newValue: 5 }, 'Changed quantity from "0" to "5"'],
    ['issued', { action: 'issued' }, 'Issued record'],
    ['result with old value', { action: 'result_changed', previousValue: 'fail', newValue: 'pass' }, 'Changed result from "fail" to "pass"'],
    ['result without old value', { action: 'result_changed', newValue: 'pass' }, 'Changed result to "pass"'],
    ['value with old value', { action: 'value_changed', previousValue: 10, newValue: 12 }, 'Changed value from "10" to "12"'],
    ['value without old value', { action: 'value_changed', newValue: 12 }, 'Changed value to "12"'],
    ['contributed', { action: 'contributed' }, 'Submitted contribution'],
    ['rejected', { action: 'rejected' }, 'Rejected contribution'],
    ['note added', { action: 'note_added', newValue: 'Check the footing' }, 'Added a note'],
    ['attachment added', { action: 'attachment_added', newValue: 'plan.pdf' }, 'Added attachment: plan.pdf'],
    ['attachment added without name', { action: 'attachment_added' }, 'Added attachment: Unknown'],
    ['photo added', { action: 'photo_added', newValue: 'IMG_1.jpg' }, 'Added attachment: IMG_1.jpg'],
    ['attachment removed', { action: 'attachment_removed', previousValue: 'plan.pdf' }, 'Removed attachment: plan.pdf'],
    ['attachment removed without name', { action: 'attachment_removed', newValue: 'ignored.pdf' }, 'Removed attachment: Unknown'],
    ['distribution changed', { action: 'distribution_changed' }, 'Updated distribution list'],
    ['comment added', { action: 'comment_added' }, 'Added a comment'],
    ['an action of its own', { action: 'one_two_three' }, 'One Two Three'],
    ['a name shared with object properties', { action: 'constructor' }, 'Constructor'],
    ['a field change written without its action name', { type: 'field_change', fieldName: 'title', newValue: 'B' }, 'Set title to "B"']
  ])('%s', (_, fields, text) => {
    expect(actionText(entry(fields))).toBe(text);
  });

  it('shows a note beneath "Added a note" and nothing beneath other actions', () => {
    expect(actionDetail(entry({ action: 'note_added', newValue: 'Line one\nLine two' }))).toBe('Line one\nLine two');
    expect(actionDetail(entry({ action: 'note_added' }))).toBeUndefined();
    expect(actionDetail(entry({ action: 'issued', newValue: 'x' }))).toBeUndefined();
  });
});

describe('entry kinds', () => {
  it.each<[string, Partial<ActivityEntry>, string]>([
    ['the type when set', { type: 'comment', action: 'created', toStatus: 'open' }, 'comment'],
    ['a status change by toStatus, even with an action', { action: 'approved', toStatus: 'approved' }, 'status_change'],
    ['a comment by content without an action', { content: 'Looks good' }, 'comment'],
    ['a field change by action and field name', { action: 'field_changed', fieldName: 'title' }, 'field_change'],
    ['an action with content is still an action', { action: 'created', content: 'x' }, 'action'],
    ['an action', { action: 'issued', comment: 'For construction' }, 'action'],
    ['a comment by its comment field', { comment: 'Checked on site' }, 'comment'],
    ['an action when nothing else says', {}, 'action']
  ])('%s', (_, fields, kind) => {
    expect(entryKind(entry(fields))).toBe(kind);
  });
});

describe('wording', () => {
  it.each([
    ['dueDate', 'due date'],
    ['due_date', 'due date'],
    ['DueDate', 'due date'],
    ['contractSum_total', 'contract sum total'],
    ['', 'field'],
    [undefined, 'field']
  ])('field %s reads "%s"', (name, words) => {
    expect(fieldWording(name)).toBe(words);
  });

  it.each([
    ['in_progress', 'In Progress'],
    ['closed', 'Closed'],
    ['RFI_sent', 'RFI Sent'],
    ['', '']
  ])('status %s reads "%s"', (value, words) => {
    expect(capitaliseWords(value)).toBe(words);
  });

  it("takes a status's label and colour from the page, else its words in grey", () => {
    const styles = { open: { label: 'Open', color: '#2563eb' }, closed: { label: 'Done', color: 'success' }, draft: { label: 'Draft' } };
    expect(statusBadge('open', styles)).toEqual({ label: 'Open', color: '#2563eb' });
    expect(statusBadge('closed', styles)).toEqual({ label: 'Done', tone: 'success' });
    expect(statusBadge('draft', styles)).toEqual({ label: 'Draft' });
    expect(statusBadge('awaiting_approval', styles)).toEqual({ label: 'Awaiting Approval' });
    expect(statusBadge('toString', undefined)).toEqual({ label: 'ToString' });
  });

  it("shows a comment's content, else its comment, keeping line breaks", () => {
    expect(commentText(entry({ content: 'First\nSecond', comment: 'older' }))).toBe('First\nSecond');
    expect(commentText(entry({ comment: 'Only this' }))).toBe('Only this');
  });

  it('names the user, or says the user is unknown', () => {
    expect(userLabel(entry({ userName: 'Ada Lovelace' }))).toBe('Ada Lovelace');
    expect(userLabel(entry({ userName: '  ' }))).toBe('Unknown user');
  });

  it.each([
    ['Australia/Sydney', '5 Mar 2025, 2:30 pm'],
    ['America/Los_Angeles', '4 Mar 2025, 7:30 pm']
  ])('shows medium date and short time in %s', (zone, shown) => {
    expect(formatWhen(at, zone).replace(/\u202f/g, ' ')).toBe(shown);
  });

  it('shows an unreadable time as given', () => {
    expect(formatWhen('soon')).toBe('soon');
  });
});

describe('sorting', () => {
  const first = entry({ id: 'a', timestamp: '2025-01-01T00:00:00Z' });
  const second = entry({ id: 'b', timestamp: '2025-01-01T10:00:00+09:00' });
  const third = entry({ id: 'c', timestamp: '2025-01-02T00:00:00Z' });
  const unreadable = entry({ id: 'x', timestamp: '' });
  const ids = (entries: ActivityEntry[]) => entries.map((item) => item.id);

  it('puts the newest first by default and by instant, not by text', () => {
    // 10:00 in Tokyo is 01:00 UTC, after the first entry.
    expect(ids(sortEntries([first, third, second]))).toEqual(['c', 'b', 'a']);
  });

  it('puts the oldest first when asked', () => {
    expect(ids(sortEntries([third, second, first], 'oldest'))).toEqual(['a', 'b', 'c']);
  });

  it('puts entries without a readable time last either way, and leaves the input alone', () => {
    const input = [unreadable, first, third];
    expect(ids(sortEntries(input))).toEqual(['c', 'a', 'x']);
    expect(ids(sortEntries(input, 'oldest'))).toEqual(['a', 'c', 'x']);
    expect(ids(input)).toEqual(['x', 'a', 'c']);
  });
});
