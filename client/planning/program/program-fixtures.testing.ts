// Small builders for program tests. Imported only by tests.

import type { Calendar, CalendarException, Dependency, DependencyType, Task } from './model';
import { STANDARD_PATTERN } from './model';

export function task(id: string, fields: Partial<Task> = {}): Task {
  return {
    id,
    programId: 'p',
    parentId: null,
    name: id,
    duration: 1,
    isEstimated: false,
    startDate: null,
    finishDate: null,
    completionPercent: 0,
    schedulingMode: 'auto',
    constraintType: 'asap',
    constraintDate: null,
    deadline: null,
    calendarId: null,
    priority: 500,
    resources: [],
    notes: null,
    sortOrder: '0',
    outlineLevel: 0,
    barStyle: null,
    locationId: null,
    costBudget: null,
    costActual: null,
    createdAt: '2026-01-01T00:00:00.000Z',
    updatedAt: '2026-01-01T00:00:00.000Z',
    ...fields
  };
}

let linkNumber = 0;
export function link(fromTaskId: string, toTaskId: string, type: DependencyType = 'fs', lagDays = 0): Dependency {
  linkNumber += 1;
  return { id: `d${linkNumber}`, programId: 'p', fromTaskId, toTaskId, type, lagDays, createdAt: '2026-01-01T00:00:00.000Z' };
}

export function calendar(id: string, workingDays: number[] = STANDARD_PATTERN.workingDays): Calendar {
  return { id, programId: 'p', name: id, workingPattern: { ...STANDARD_PATTERN, workingDays }, isDefault: false };
}

export function exception(calendarId: string, startDate: string, endDate: string, isNonWorking = true): CalendarException {
  return { id: `${calendarId}-${startDate}-${isNonWorking}`, calendarId, startDate, endDate, description: null, isNonWorking };
}
