import { describe, expect, it } from 'vitest';
import type { CalendarException } from '$planning/program/model';
import type { SettingsCalendar, SettingsProgram } from './api';
import {
  calendarBody,
  calendarDraft,
  calendarProblems,
  exceptionChanges,
  exceptionCountText,
  hasProblems,
  patternText,
  settingsBody,
  settingsForm,
  thresholdProblem,
  toggleWorkingDay,
  withoutCalendar,
  type ExceptionDraft
} from './settings';

const exception = (id: string, startDate: string, endDate: string, description: string | null): CalendarException => ({
  id,
  calendarId: 'c1',
  startDate,
  endDate,
  description,
  isNonWorking: true
});

const EASTER = exception('e1', '2026-04-03', '2026-04-06', 'Easter');
const ANZAC = exception('e2', '2026-04-25', '2026-04-25', 'Anzac Day');
const SHUTDOWN = exception('e3', '2026-12-21', '2027-01-08', null);

const draftOf = (e: CalendarException): ExceptionDraft => ({
  key: e.id,
  id: e.id,
  startDate: e.startDate,
  endDate: e.endDate,
  description: e.description ?? ''
});

const CALENDAR: SettingsCalendar = {
  id: 'c1',
  programId: 'p1',
  name: 'Standard 5-Day',
  workingPattern: { workingDays: [1, 2, 3, 4, 5], hoursPerDay: 8, startHour: '07:00', endHour: '15:00' },
  isDefault: true,
  exceptions: [EASTER, ANZAC, SHUTDOWN]
};

const PROGRAM: SettingsProgram = {
  id: 'p1',
  name: 'Main Works',
  description: null,
  projectStartDate: '2026-02-02',
  statusDate: null,
  defaultCalendarId: 'c1',
  defaultSchedulingMode: 'auto',
  criticalPathThreshold: 0,
  updatedAt: '2026-02-01T00:00:00.000Z',
  settings: null,
  calendars: [CALENDAR, { ...CALENDAR, id: 'c2', name: '6-Day Week', isDefault: false, exceptions: [] }]
};

describe('the exception changes a calendar save sends', () => {
  it('is empty when nothing changed', () => {
    expect(exceptionChanges(CALENDAR.exceptions, CALENDAR.exceptions.map(draftOf))).toEqual([]);
  });

  it('sends removed ones with _delete, new ones without an id and changed ones with their id', () => {
    const drafts = [
      { ...draftOf(ANZAC), description: 'Anzac Day (NSW)' },
      draftOf(SHUTDOWN),
      { key: 'local-1', startDate: '2026-06-08', endDate: '2026-06-08', description: "  King's Birthday " }
    ];
    expect(exceptionChanges(CALENDAR.exceptions, drafts)).toEqual([
      { id: 'e1', startDate: '2026-04-03', endDate: '2026-04-06', _delete: true },
      { id: 'e2', startDate: '2026-04-25', endDate: '2026-04-25', description: 'Anzac Day (NSW)' },
      { startDate: '2026-06-08', endDate: '2026-06-08', description: "King's Birthday" }
    ]);
  });

  it('counts a changed start or end, and not a description that only gained spaces', () => {
    const drafts = [
      { ...draftOf(EASTER), description: ' Easter ' },
      { ...draftOf(ANZAC), endDate: '2026-04-27' },
      { ...draftOf(SHUTDOWN), startDate: '2026-12-18', description: '' }
    ];
    expect(exceptionChanges(CALENDAR.exceptions, drafts)).toEqual([
      { id: 'e2', startDate: '2026-04-25', endDate: '2026-04-27', description: 'Anzac Day' },
      { id: 'e3', startDate: '2026-12-18', endDate: '2027-01-08', description: null }
    ]);
  });

  it('leaves exceptions out of the body unless one changed', () => {
    const same = calendarDraft(CALENDAR);
    expect(calendarBody(CALENDAR, same)).toEqual({
      calendarId: 'c1',
      name: 'Standard 5-Day',
      workingPattern: { workingDays: [1, 2, 3, 4, 5], hoursPerDay: 8, startHour: '07:00', endHour: '15:00' }
    });
    const fewer = { ...same, name: ' Site ', hoursPerDay: '10', exceptions: same.exceptions.slice(1) };
    expect(calendarBody(CALENDAR, fewer)).toMatchObject({
      name: 'Site',
      workingPattern: { hoursPerDay: 10 },
      exceptions: [{ id: 'e1', _delete: true }]
    });
  });
});

describe('working days', () => {
  it('toggles a day and keeps the list sorted without repeats', () => {
    expect(toggleWorkingDay([1, 2, 3, 4, 5], 6)).toEqual([1, 2, 3, 4, 5, 6]);
    expect(toggleWorkingDay([1, 2, 3, 4, 5, 6], 0)).toEqual([0, 1, 2, 3, 4, 5, 6]);
    expect(toggleWorkingDay([5, 1, 3], 3)).toEqual([1, 5]);
    expect(toggleWorkingDay([], 2)).toEqual([2]);
  });

  it('summarises a pattern', () => {
    expect(patternText(CALENDAR.workingPattern)).toBe('Mon–Fri · 8 hours/day · 07:00–15:00');
    expect(patternText({ workingDays: [1, 3, 5], hoursPerDay: 1, startHour: '18:00', endHour: '19:00' })).toBe(
      'Mon, Wed, Fri · 1 hour/day · 18:00–19:00'
    );
    expect(patternText({ workingDays: [0, 1, 2, 3, 4, 5, 6], hoursPerDay: 8, startHour: '07:00', endHour: '15:00' })).toMatch(
      /^Every day/
    );
  });
});

describe('the exception count', () => {
  it.each([
    [0, '· 0 exceptions'],
    [1, '· 1 exception'],
    [2, '· 2 exceptions'],
    [21, '· 21 exceptions']
  ])('%i reads "%s"', (count, text) => {
    expect(exceptionCountText(count)).toBe(text);
  });
});

describe('the calendar checks before saving', () => {
  it('refuses a calendar without working days, with bad hours or bad times', () => {
    const draft = { ...calendarDraft(CALENDAR), workingDays: [], hoursPerDay: 25, startHour: '7:00', endHour: '24:00' };
    const problems = calendarProblems(draft);
    expect(problems.workingDays).toBe('A calendar needs at least one working day');
    expect(problems.hoursPerDay).toBeTruthy();
    expect(problems.startHour).toBeTruthy();
    expect(problems.endHour).toBeTruthy();
    expect(hasProblems(problems)).toBe(true);
  });

  it.each([
    [0, true],
    [1, false],
    [24, false],
    ['8.5', true],
    [null, true]
  ])('hours per day %s refused: %s', (hoursPerDay, refused) => {
    expect(Boolean(calendarProblems({ ...calendarDraft(CALENDAR), hoursPerDay }).hoursPerDay)).toBe(refused);
  });

  it('refuses an exception that ends before it starts or lacks a date', () => {
    const draft = calendarDraft(CALENDAR);
    draft.exceptions.push({ key: 'n1', startDate: '2026-12-24', endDate: '2026-12-23', description: '' });
    draft.exceptions.push({ key: 'n2', startDate: '', endDate: '2026-12-23', description: '' });
    const problems = calendarProblems(draft);
    expect(Object.keys(problems.exceptions)).toEqual(['n1', 'n2']);
  });

  it('accepts a night shift that ends after midnight', () => {
    expect(hasProblems(calendarProblems({ ...calendarDraft(CALENDAR), startHour: '18:00', endHour: '04:00' }))).toBe(false);
  });
});

describe('the scheduling defaults', () => {
  it('sends empty values as null', () => {
    const form = { ...settingsForm(PROGRAM), projectStartDate: '', defaultCalendarId: '' };
    expect(settingsBody(form)).toEqual({
      projectStartDate: null,
      statusDate: null,
      defaultCalendarId: null,
      defaultSchedulingMode: 'auto',
      criticalPathThreshold: 0
    });
  });

  it('sends what was filled in', () => {
    const form = { ...settingsForm(PROGRAM), statusDate: '2026-05-29', defaultSchedulingMode: 'manual' as const, criticalPathThreshold: '5' };
    expect(settingsBody(form)).toEqual({
      projectStartDate: '2026-02-02',
      statusDate: '2026-05-29',
      defaultCalendarId: 'c1',
      defaultSchedulingMode: 'manual',
      criticalPathThreshold: 5
    });
  });

  it('reads a stored instant as its date', () => {
    expect(settingsForm({ ...PROGRAM, statusDate: '2026-05-29T00:00:00.000Z' }).statusDate).toBe('2026-05-29');
  });

  it.each([
    [0, null],
    [30, null],
    ['12', null],
    [31, 'Enter a whole number of days from 0 to 30'],
    [-1, 'Enter a whole number of days from 0 to 30'],
    [2.5, 'Enter a whole number of days from 0 to 30'],
    ['', 'Enter a whole number of days from 0 to 30']
  ])('threshold %s: %s', (value, problem) => {
    expect(thresholdProblem(value)).toBe(problem);
  });
});

describe('deleting a calendar', () => {
  it('clears it as its program’s default', () => {
    const { programs, wasDefault } = withoutCalendar([PROGRAM], 'p1', 'c1');
    expect(wasDefault).toBe(true);
    expect(programs[0].defaultCalendarId).toBeNull();
    expect(programs[0].calendars.map((calendar) => calendar.id)).toEqual(['c2']);
  });

  it('keeps the default when another calendar goes', () => {
    const { programs, wasDefault } = withoutCalendar([PROGRAM], 'p1', 'c2');
    expect(wasDefault).toBe(false);
    expect(programs[0].defaultCalendarId).toBe('c1');
  });
});
