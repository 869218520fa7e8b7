// The settings page's own rules, apart from any component: the form of a program's scheduling
// defaults and the body it becomes, a calendar's draft with its checks, and the list of exception
// changes a calendar save sends.

import type { CalendarException, SchedulingMode, WorkingPattern } from '$planning/program/model';
import type { CalendarBody, ExceptionChange, ProgramSettingsBody, SettingsCalendar, SettingsProgram } from './api';

export const FAILED = {
  settings: 'Failed to save settings',
  saveCalendar: 'Failed to save calendar',
  createCalendar: 'Failed to create calendar',
  deleteCalendar: 'Failed to delete calendar'
} as const;

export const DONE = {
  saveCalendar: 'Calendar saved',
  createCalendar: 'Calendar created',
  deleteCalendar: 'Calendar deleted'
} as const;

export const settingsSaved = (programName: string) => `Settings saved for ${programName}`;

export const MOST_THRESHOLD = 30;

export const WEEKDAYS: readonly { day: number; label: string; name: string }[] = [
  { day: 0, label: 'Sun', name: 'Sunday' },
  { day: 1, label: 'Mon', name: 'Monday' },
  { day: 2, label: 'Tue', name: 'Tuesday' },
  { day: 3, label: 'Wed', name: 'Wednesday' },
  { day: 4, label: 'Thu', name: 'Thursday' },
  { day: 5, label: 'Fri', name: 'Friday' },
  { day: 6, label: 'Sat', name: 'Saturday' }
];

/** "· 1 exception", "· 3 exceptions". */
export function exceptionCountText(count: number): string {
  return `· ${count} exception${count === 1 ? '' : 's'}`;
}

/** The day switched on or off; the list stays sorted and holds each day once. */
export function toggleWorkingDay(days: readonly number[], day: number): number[] {
  const set = new Set(days);
  if (set.has(day)) set.delete(day);
  else set.add(day);
  return [...set].sort((a, b) => a - b);
}

/** "Mon–Fri", "Mon–Sat", "Every day", or the days one by one ("Mon, Wed, Fri"). */
export function workingDaysText(days: readonly number[]): string {
  const sorted = [...new Set(days)].sort((a, b) => a - b);
  if (sorted.length === 0) return 'No working days';
  if (sorted.length === 7) return 'Every day';
  const label = (day: number) => WEEKDAYS[day]?.label ?? String(day);
  const consecutive = sorted.every((day, index) => index === 0 || day === sorted[index - 1] + 1);
  if (consecutive && sorted.length > 2) return `${label(sorted[0])}–${label(sorted[sorted.length - 1])}`;
  return sorted.map(label).join(', ');
}

/** One line of a calendar's summary: "Mon–Fri · 8 hours/day · 07:00–15:00". */
export function patternText(pattern: WorkingPattern): string {
  const hours = `${pattern.hoursPerDay} hour${pattern.hoursPerDay === 1 ? '' : 's'}/day`;
  return `${workingDaysText(pattern.workingDays)} · ${hours} · ${pattern.startHour}–${pattern.endHour}`;
}

// ---- scheduling defaults -----------------------------------------------------------------------

export interface SettingsForm {
  projectStartDate: string;
  statusDate: string;
  /** "" for no default calendar. */
  defaultCalendarId: string;
  defaultSchedulingMode: SchedulingMode;
  /** As the number field holds it: a number, or null / "" while empty. */
  criticalPathThreshold: number | string | null;
}

const dateOnly = (value: string | null | undefined) => (value ? value.slice(0, 10) : '');

export function settingsForm(program: SettingsProgram): SettingsForm {
  return {
    projectStartDate: dateOnly(program.projectStartDate),
    statusDate: dateOnly(program.statusDate),
    defaultCalendarId: program.defaultCalendarId ?? '',
    defaultSchedulingMode: program.defaultSchedulingMode === 'manual' ? 'manual' : 'auto',
    criticalPathThreshold: program.criticalPathThreshold ?? 0
  };
}

function wholeNumber(value: number | string | null | undefined): number | null {
  if (value === null || value === undefined) return null;
  const text = String(value).trim();
  if (!/^\d+$/.test(text)) return null;
  return Number(text);
}

/** The field message for the threshold, or null when it is a whole number from 0 to 30. */
export function thresholdProblem(value: number | string | null | undefined): string | null {
  const days = wholeNumber(value);
  return days === null || days > MOST_THRESHOLD ? 'Enter a whole number of days from 0 to 30' : null;
}

/** The PATCH body: empty values become null, the threshold a whole number within 0 to 30. */
export function settingsBody(form: SettingsForm): ProgramSettingsBody {
  const days = wholeNumber(form.criticalPathThreshold);
  return {
    projectStartDate: form.projectStartDate.trim() || null,
    statusDate: form.statusDate.trim() || null,
    defaultCalendarId: form.defaultCalendarId || null,
    defaultSchedulingMode: form.defaultSchedulingMode,
    criticalPathThreshold: Math.min(MOST_THRESHOLD, Math.max(0, days ?? 0))
  };
}

// ---- calendars ---------------------------------------------------------------------------------

/** An exception as the dialog edits it; `id` only for one the service already has. */
export interface ExceptionDraft {
  key: string;
  id?: string;
  startDate: string;
  endDate: string;
  description: string;
}

export interface CalendarDraft {
  name: string;
  workingDays: number[];
  hoursPerDay: number | string | null;
  startHour: string;
  endHour: string;
  exceptions: ExceptionDraft[];
}

export function calendarDraft(calendar: SettingsCalendar): CalendarDraft {
  return {
    name: calendar.name,
    workingDays: [...calendar.workingPattern.workingDays].sort((a, b) => a - b),
    hoursPerDay: calendar.workingPattern.hoursPerDay,
    startHour: calendar.workingPattern.startHour,
    endHour: calendar.workingPattern.endHour,
    exceptions: calendar.exceptions.map((exception) => ({
      key: exception.id,
      id: exception.id,
      startDate: dateOnly(exception.startDate),
      endDate: dateOnly(exception.endDate),
      description: exception.description ?? ''
    }))
  };
}

const description = (text: string | null | undefined) => (text ?? '').trim() || null;

/**
 * What a save sends about the exceptions: the removed ones with `_delete`, the new ones without an
 * id, and the kept ones whose start, end or description changed, with their id.
 */
export function exceptionChanges(original: readonly CalendarException[], drafts: readonly ExceptionDraft[]): ExceptionChange[] {
  const kept = new Map(drafts.filter((draft) => draft.id).map((draft) => [draft.id as string, draft]));
  const changes: ExceptionChange[] = [];
  for (const exception of original) {
    if (!kept.has(exception.id)) {
      changes.push({ id: exception.id, startDate: dateOnly(exception.startDate), endDate: dateOnly(exception.endDate), _delete: true });
    }
  }
  const known = new Map(original.map((exception) => [exception.id, exception]));
  for (const draft of drafts) {
    const before = draft.id ? known.get(draft.id) : undefined;
    const line = { startDate: draft.startDate, endDate: draft.endDate, description: description(draft.description) };
    if (!before) {
      changes.push(line);
    } else if (
      dateOnly(before.startDate) !== draft.startDate ||
      dateOnly(before.endDate) !== draft.endDate ||
      description(before.description) !== line.description
    ) {
      changes.push({ id: before.id, ...line });
    }
  }
  return changes;
}

export interface CalendarProblems {
  name?: string;
  workingDays?: string;
  hoursPerDay?: string;
  startHour?: string;
  endHour?: string;
  /** By exception key. */
  exceptions: Record<string, string>;
}

const CLOCK_TIME = /^([01]\d|2[0-3]):[0-5]\d$/;

/** What the dialog must mend before it may send the calendar. */
export function calendarProblems(draft: CalendarDraft): CalendarProblems {
  const problems: CalendarProblems = { exceptions: {} };
  if (!draft.name.trim()) problems.name = 'Calendar name is required';
  if (draft.workingDays.length === 0) problems.workingDays = 'A calendar needs at least one working day';
  const hours = wholeNumber(draft.hoursPerDay);
  if (hours === null || hours < 1 || hours > 24) problems.hoursPerDay = 'Enter a whole number of hours from 1 to 24';
  if (!CLOCK_TIME.test(draft.startHour)) problems.startHour = 'Enter a time such as 07:00';
  if (!CLOCK_TIME.test(draft.endHour)) problems.endHour = 'Enter a time such as 15:00';
  for (const exception of draft.exceptions) {
    if (!exception.startDate || !exception.endDate) problems.exceptions[exception.key] = 'Enter a start and an end date';
    else if (exception.endDate < exception.startDate) problems.exceptions[exception.key] = 'The end cannot be before the start';
  }
  return problems;
}

export function hasProblems(problems: CalendarProblems): boolean {
  return Boolean(
    problems.name ||
      problems.workingDays ||
      problems.hoursPerDay ||
      problems.startHour ||
      problems.endHour ||
      Object.keys(problems.exceptions).length > 0
  );
}

/** The PUT body; `exceptions` only when any changed. */
export function calendarBody(calendar: SettingsCalendar, draft: CalendarDraft): CalendarBody {
  const body: CalendarBody = {
    calendarId: calendar.id,
    name: draft.name.trim(),
    workingPattern: {
      workingDays: [...draft.workingDays].sort((a, b) => a - b),
      hoursPerDay: wholeNumber(draft.hoursPerDay) ?? 0,
      startHour: draft.startHour,
      endHour: draft.endHour
    }
  };
  const changes = exceptionChanges(calendar.exceptions, draft.exceptions);
  if (changes.length > 0) body.exceptions = changes;
  return body;
}

// ---- the page's copy after a change --------------------------------------------------------------

/** The programs with one program replaced through `change`. */
export function withProgram(
  programs: readonly SettingsProgram[],
  programId: string,
  change: (program: SettingsProgram) => SettingsProgram
): SettingsProgram[] {
  return programs.map((program) => (program.id === programId ? change(program) : program));
}

/**
 * The programs after a calendar was deleted: the calendar gone and, where it was the program's
 * default, no default calendar any more (the service clears it in the same change).
 */
export function withoutCalendar(
  programs: readonly SettingsProgram[],
  programId: string,
  calendarId: string
): { programs: SettingsProgram[]; wasDefault: boolean } {
  let wasDefault = false;
  const next = withProgram(programs, programId, (program) => {
    wasDefault = program.defaultCalendarId === calendarId;
    return {
      ...program,
      defaultCalendarId: wasDefault ? null : program.defaultCalendarId,
      calendars: program.calendars.filter((calendar) => calendar.id !== calendarId)
    };
  });
  return { programs: next, wasDefault };
}

/** What the page says when a program loses its default calendar. */
export const defaultClearedText = (programName: string) =>
  `${programName} no longer has a default calendar. Choose one under Default Calendar and save the settings.`;

/** Whether the calendar is its program's default. */
export function isDefaultCalendar(program: SettingsProgram, calendar: SettingsCalendar): boolean {
  return program.defaultCalendarId ? program.defaultCalendarId === calendar.id : calendar.isDefault === true;
}
