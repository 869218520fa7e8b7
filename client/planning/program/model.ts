// A program as the scheduler and the program pages see it. Dates are "YYYY-MM-DD" calendar
// dates; durations and lags are whole working days.

export type SchedulingMode = 'auto' | 'manual';

export type ConstraintType = 'asap' | 'alap' | 'snet' | 'snlt' | 'fnet' | 'fnlt' | 'mso' | 'mfo';

export type DependencyType = 'fs' | 'ss' | 'ff' | 'sf';

export interface Program {
  id: string;
  name: string;
  description: string | null;
  projectStartDate: string | null;
  statusDate: string | null;
  defaultCalendarId: string | null;
  defaultSchedulingMode: SchedulingMode;
  criticalPathThreshold: number;
  updatedAt: string;
  settings: Record<string, unknown> | null;
}

export interface TaskResource {
  organisationId?: string;
  name: string;
  units?: number;
}

export type BarLabel = 'name' | 'resources' | 'duration' | 'start' | 'finish' | 'percent' | 'float' | 'outline';

export interface BarStyle {
  colour?: string;
  pattern?: 'striped' | 'hollow';
  shape?: 'rectangular' | 'pointed';
  textLeft?: BarLabel;
  textRight?: BarLabel;
  textTop?: BarLabel;
  textBottom?: BarLabel;
  textInside?: BarLabel;
}

export interface Task {
  id: string;
  programId: string;
  parentId: string | null;
  name: string;
  duration: number;
  isEstimated: boolean;
  startDate: string | null;
  finishDate: string | null;
  completionPercent: number;
  schedulingMode: SchedulingMode;
  constraintType: ConstraintType;
  constraintDate: string | null;
  deadline: string | null;
  calendarId: string | null;
  priority: number;
  resources: TaskResource[];
  notes: string | null;
  /** A number stored as text; text that is not a number orders as 0. */
  sortOrder: string;
  outlineLevel: number;
  barStyle: BarStyle | null;
  locationId: string | null;
  costBudget: string | null;
  costActual: string | null;
  createdAt: string;
  updatedAt: string;
}

export interface Dependency {
  id: string;
  programId: string;
  fromTaskId: string;
  toTaskId: string;
  type: DependencyType;
  lagDays: number;
  createdAt: string;
}

export interface WorkingPattern {
  /** 0 is Sunday, 6 is Saturday. */
  workingDays: number[];
  hoursPerDay: number;
  /** "HH:MM" */
  startHour: string;
  endHour: string;
}

export interface Calendar {
  id: string;
  programId: string;
  name: string;
  workingPattern: WorkingPattern;
  isDefault: boolean;
}

export interface CalendarException {
  id: string;
  calendarId: string;
  startDate: string;
  /** Inclusive. */
  endDate: string;
  description: string | null;
  /** false makes the days working even where the pattern says otherwise. */
  isNonWorking: boolean;
}

export interface TaskScheduleResult {
  earlyStart: string | null;
  earlyFinish: string | null;
  lateStart: string | null;
  lateFinish: string | null;
  totalFloat: number;
  isCritical: boolean;
  constraintConflict: string | null;
}

export type ScheduleWarningType = 'constraint_conflict' | 'missing_predecessor' | 'negative_float';

export interface ScheduleWarning {
  taskId: string | null;
  type: ScheduleWarningType;
  message: string;
}

export const STANDARD_PATTERN: WorkingPattern = {
  workingDays: [1, 2, 3, 4, 5],
  hoursPerDay: 8,
  startHour: '07:00',
  endHour: '15:00'
};
