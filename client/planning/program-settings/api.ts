// The program settings calls: the settings page's programs (each with its calendars and their
// exceptions), a program's scheduling defaults, and its calendars. Each call returns the status
// and the parsed body; the page decides what the user reads.

import { apiFetch } from '$foundation/api/fetch';
import { readReply, type Reply } from '$foundation/api/reply';
import type { Calendar, CalendarException, Program, SchedulingMode, WorkingPattern } from '$planning/program/model';

export { succeeded, type Reply } from '$foundation/api/reply';

export interface CallOptions {
  signal?: AbortSignal;
}

export interface SettingsCalendar extends Calendar {
  exceptions: CalendarException[];
}

export interface SettingsProgram extends Program {
  calendars: SettingsCalendar[];
}

export interface ProgramSettingsData {
  programs?: SettingsProgram[];
  /** The service's view of the caller's right to change them (false on an archived project). */
  canManage?: boolean;
}

/** The scheduling defaults as the service takes them: empty values are null. */
export interface ProgramSettingsBody {
  projectStartDate: string | null;
  statusDate: string | null;
  defaultCalendarId: string | null;
  defaultSchedulingMode: SchedulingMode;
  criticalPathThreshold: number;
}

/** One line of a calendar's exception changes. */
export type ExceptionChange =
  | { id: string; startDate: string; endDate: string; _delete: true }
  | { id?: string; startDate: string; endDate: string; description: string | null };

export interface CalendarBody {
  calendarId: string;
  name: string;
  workingPattern: WorkingPattern;
  exceptions?: ExceptionChange[];
}

const programBase = (organisationId: string, projectId: string) =>
  `/api/project/${encodeURIComponent(organisationId)}/${encodeURIComponent(projectId)}/program`;

const send = async <T>(path: string, init: RequestInit): Promise<Reply<T>> => readReply<T>(await apiFetch(path, init));

export function fetchProgramSettings(organisationId: string, projectId: string, options: CallOptions = {}) {
  return send<ProgramSettingsData>(
    `/api/project/${encodeURIComponent(organisationId)}/${encodeURIComponent(projectId)}/tools/program`,
    { headers: { Accept: 'application/json' }, signal: options.signal }
  );
}

export function saveProgramSettings(organisationId: string, projectId: string, programId: string, body: ProgramSettingsBody) {
  return send<{ program?: Program }>(`${programBase(organisationId, projectId)}/${encodeURIComponent(programId)}`, {
    method: 'PATCH',
    body: JSON.stringify(body)
  });
}

export function createCalendar(organisationId: string, projectId: string, programId: string, name: string) {
  return send<{ id?: string; calendar?: SettingsCalendar }>(
    `${programBase(organisationId, projectId)}/${encodeURIComponent(programId)}/calendars`,
    { method: 'POST', body: JSON.stringify({ name: name.trim() }) }
  );
}

export function saveCalendar(organisationId: string, projectId: string, programId: string, body: CalendarBody) {
  return send<Record<string, never>>(`${programBase(organisationId, projectId)}/${encodeURIComponent(programId)}/calendars`, {
    method: 'PUT',
    body: JSON.stringify(body)
  });
}

export function deleteCalendar(organisationId: string, projectId: string, programId: string, calendarId: string) {
  return send<{ clearedDefault?: boolean }>(
    `${programBase(organisationId, projectId)}/${encodeURIComponent(programId)}/calendars?calendarId=${encodeURIComponent(calendarId)}`,
    { method: 'DELETE' }
  );
}
