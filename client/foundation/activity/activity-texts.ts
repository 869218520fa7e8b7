// How a record's activity entries are read and worded. Every module's record page shows the same
// log, so the wording lives here and the component only lays it out.

export type ActivityValue = string | number | boolean | null;

/** One entry as the service sends it; fields without a value are absent. */
export interface ActivityEntry {
  id?: string;
  timestamp: string;
  type?: string;
  action?: string;
  fieldName?: string;
  previousValue?: ActivityValue;
  newValue?: ActivityValue;
  fromStatus?: string;
  toStatus?: string;
  comment?: string;
  content?: string;
  userId?: string;
  userName?: string;
}

export type ActivityKind = 'status_change' | 'comment' | 'field_change' | 'action';

/**
 * A status's badge on the record's page. `color` is a CSS colour, or one of the shared badge tones
 * (`success`, `warning`, `danger`, `info`) so the badge follows the light and dark themes.
 */
export interface StatusStyle {
  label: string;
  color?: string;
}

export type StatusStyles = Record<string, StatusStyle>;
export type ActivityOrder = 'newest' | 'oldest';

export const LOADING_TEXT = 'Loading activity...';
export const EMPTY_TEXT = 'No activity yet.';
export const COMMENT_PLACEHOLDER = 'Add a comment...';
export const UNKNOWN_USER = 'Unknown user';

const present = (value: unknown): boolean => value !== undefined && value !== null && value !== '';

/**
 * The entry's kind. An explicit `type` wins (modules may add kinds of their own); a status move is
 * recognised before an action, since status writers also name what caused the move.
 */
export function entryKind(entry: ActivityEntry): string {
  if (entry.type) return entry.type;
  if (present(entry.toStatus)) return 'status_change';
  if (present(entry.content) && !entry.action) return 'comment';
  if (entry.action && present(entry.fieldName)) return 'field_change';
  if (entry.action) return 'action';
  if (present(entry.comment)) return 'comment';
  return 'action';
}

/** "dueDate" and "due_date" both read "due date". */
export function fieldWording(fieldName: string | null | undefined): string {
  if (!fieldName || !fieldName.trim()) return 'field';
  const words = fieldName
    .replace(/([A-Z])/g, ' $1')
    .replace(/_/g, ' ')
    .replace(/\s+/g, ' ')
    .trim()
    .toLowerCase();
  return words || 'field';
}

/** "in_progress" reads "In Progress"; letters after the first keep their case ("RFI_sent" → "RFI Sent"). */
export function capitaliseWords(value: string): string {
  return value
    .split('_')
    .filter((word) => word !== '')
    .map((word) => word.charAt(0).toUpperCase() + word.slice(1))
    .join(' ');
}

const quoted = (value: ActivityValue | undefined): string => `"${String(value)}"`;

function changeText(what: string, entry: ActivityEntry): string {
  let text = `Changed ${what}`;
  if (present(entry.previousValue)) text += ` from ${quoted(entry.previousValue)}`;
  return `${text} to ${quoted(present(entry.newValue) ? entry.newValue : '')}`;
}

function fieldChangedText(entry: ActivityEntry): string {
  const field = fieldWording(entry.fieldName);
  const hasOld = present(entry.previousValue);
  const hasNew = present(entry.newValue);
  if (hasOld && hasNew) return `Changed ${field} from ${quoted(entry.previousValue)} to ${quoted(entry.newValue)}`;
  if (hasNew) return `Set ${field} to ${quoted(entry.newValue)}`;
  if (hasOld) return `Cleared ${field}`;
  return `Updated ${field}`;
}

const named = (value: ActivityValue | undefined): string => (present(value) ? String(value) : 'Unknown');

const ACTION_TEXTS: Record<string, (entry: ActivityEntry) => string> = {
  created: () => 'Created record',
  field_changed: fieldChangedText,
  issued: () => 'Issued record',
  result_changed: (entry) => changeText('result', entry),
  value_changed: (entry) => changeText('value', entry),
  contributed: () => 'Submitted contribution',
  rejected: () => 'Rejected contribution',
  note_added: () => 'Added a note',
  attachment_added: (entry) => `Added attachment: ${named(entry.newValue)}`,
  photo_added: (entry) => `Added attachment: ${named(entry.newValue)}`,
  attachment_removed: (entry) => `Removed attachment: ${named(entry.previousValue)}`,
  distribution_changed: () => 'Updated distribution list',
  comment_added: () => 'Added a comment'
};

/**
 * The text of an action entry. A field change written without its action name still reads as one.
 */
export function actionText(entry: ActivityEntry): string {
  const action = entry.action || (entryKind(entry) === 'field_change' ? 'field_changed' : '');
  const known = Object.hasOwn(ACTION_TEXTS, action) ? ACTION_TEXTS[action] : undefined;
  return known ? known(entry) : capitaliseWords(action);
}

/** The note shown beneath "Added a note", when there is one. */
export function actionDetail(entry: ActivityEntry): string | undefined {
  return entry.action === 'note_added' && present(entry.newValue) ? String(entry.newValue) : undefined;
}

/** What a comment entry shows: its content, else its comment. */
export function commentText(entry: ActivityEntry): string {
  return present(entry.content) ? String(entry.content) : present(entry.comment) ? String(entry.comment) : '';
}

export type BadgeTone = 'success' | 'warning' | 'danger' | 'info';
const TONES: readonly string[] = ['success', 'warning', 'danger', 'info'];

export interface StatusBadge {
  label: string;
  /** A shared badge tone, when the page named one. */
  tone?: BadgeTone;
  /** A CSS colour, when the page gave one; neither means grey. */
  color?: string;
}

export function statusBadge(value: string, styles: StatusStyles | undefined): StatusBadge {
  const style = styles && Object.hasOwn(styles, value) ? styles[value] : undefined;
  if (!style) return { label: capitaliseWords(value) };
  const label = style.label || capitaliseWords(value);
  if (!style.color) return { label };
  return TONES.includes(style.color) ? { label, tone: style.color as BadgeTone } : { label, color: style.color };
}

export function userLabel(entry: ActivityEntry): string {
  return entry.userName?.trim() || UNKNOWN_USER;
}

const instant = (entry: ActivityEntry): number => Date.parse(entry.timestamp);

/** Newest first unless asked otherwise; entries without a readable time go last either way. */
export function sortEntries(entries: readonly ActivityEntry[], order: ActivityOrder = 'newest'): ActivityEntry[] {
  const direction = order === 'oldest' ? 1 : -1;
  return [...entries].sort((a, b) => {
    const left = instant(a);
    const right = instant(b);
    const leftBad = Number.isNaN(left);
    const rightBad = Number.isNaN(right);
    if (leftBad || rightBad) return Number(leftBad) - Number(rightBad);
    return (left - right) * direction;
  });
}

const WHEN = new Intl.DateTimeFormat('en-AU', { dateStyle: 'medium', timeStyle: 'short' });

/**
 * Medium date and short time ("5 Mar 2025, 2:30 pm"), in the viewer's zone unless one is named;
 * an unreadable time is shown as given.
 */
export function formatWhen(timestamp: string, timeZone?: string): string {
  const time = Date.parse(timestamp);
  if (Number.isNaN(time)) return timestamp;
  const format = timeZone ? new Intl.DateTimeFormat('en-AU', { dateStyle: 'medium', timeStyle: 'short', timeZone }) : WHEN;
  return format.format(time);
}
