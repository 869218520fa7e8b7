// @vitest-environment jsdom
import { fireEvent, render, screen, waitFor, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const apiFetch = vi.hoisted(() => vi.fn<(path: string, init?: RequestInit) => Promise<Response>>());
const showSuccess = vi.hoisted(() => vi.fn());
const showError = vi.hoisted(() => vi.fn());
const showInfo = vi.hoisted(() => vi.fn());
vi.mock('$foundation/api/fetch', () => ({ apiFetch }));
vi.mock('$foundation/api/messages', async (original) => ({
  ...(await original<typeof import('$foundation/api/messages')>()),
  showSuccess,
  showError,
  showInfo
}));

const { default: ProgramSettingsPage } = await import('./ProgramSettingsPage.svelte');

const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status });
const BASE = '/api/project/o1/p1/program/pr1';

const PROGRAM = {
  id: 'pr1',
  name: 'Main Works',
  description: null,
  projectStartDate: '2026-02-02',
  statusDate: '2026-05-29',
  defaultCalendarId: 'c1',
  defaultSchedulingMode: 'auto',
  criticalPathThreshold: 0,
  updatedAt: '2026-05-01T00:00:00.000Z',
  settings: {},
  calendars: [
    {
      id: 'c1',
      programId: 'pr1',
      name: 'Standard 5-Day',
      workingPattern: { workingDays: [1, 2, 3, 4, 5], hoursPerDay: 8, startHour: '07:00', endHour: '15:00' },
      isDefault: true,
      exceptions: [
        { id: 'e1', calendarId: 'c1', startDate: '2026-04-03', endDate: '2026-04-06', description: 'Easter', isNonWorking: true },
        { id: 'e2', calendarId: 'c1', startDate: '2026-04-25', endDate: '2026-04-25', description: 'Anzac Day', isNonWorking: true }
      ]
    },
    {
      id: 'c2',
      programId: 'pr1',
      name: '6-Day Week',
      workingPattern: { workingDays: [1, 2, 3, 4, 5, 6], hoursPerDay: 8, startHour: '07:00', endHour: '15:00' },
      isDefault: false,
      exceptions: [{ id: 'e3', calendarId: 'c2', startDate: '2026-12-21', endDate: '2027-01-08', description: null, isNonWorking: true }]
    }
  ]
};

const MANAGER = { program: ['can_view_program', 'can_manage_program'] };
const calls = (method: string) => apiFetch.mock.calls.filter(([, init]) => (init?.method ?? 'GET') === method);
const bodyOf = (method: string) => JSON.parse(String(calls(method)[0][1]?.body));

function serve(programs: unknown[] = [PROGRAM], writes: Record<string, Response> = {}) {
  apiFetch.mockImplementation(async (path, init) => {
    const method = init?.method ?? 'GET';
    if (method === 'GET' && path === '/api/project/o1/p1/tools/program') return json({ success: true, programs, canManage: true });
    return writes[`${method} ${path}`] ?? json({ success: false, message: 'Unexpected' }, 500);
  });
}

async function openPage(props: Record<string, unknown> = {}) {
  render(ProgramSettingsPage, { organisationId: 'o1', projectId: 'p1', permissions: MANAGER, ...props });
  return screen.findByRole('heading', { name: 'Main Works' });
}

beforeEach(() => serve());

afterEach(() => {
  vi.clearAllMocks();
  document.body.innerHTML = '';
});

describe('the program settings page', () => {
  it('shows each program’s defaults and calendars', async () => {
    await openPage();
    expect(screen.getByText('Configure scheduling defaults and calendars for each program in this project.')).toBeTruthy();
    expect((screen.getByLabelText('Project Start Date') as HTMLInputElement).value).toBe('2026-02-02');
    expect((screen.getByLabelText('Default Calendar') as HTMLSelectElement).value).toBe('c1');
    expect(screen.getByText('Tasks with float ≤ this value are highlighted as critical')).toBeTruthy();
    const list = screen.getByRole('list', { name: 'Calendars of Main Works' });
    const rows = within(list).getAllByRole('listitem');
    expect(within(rows[0]).getByText('Default')).toBeTruthy();
    expect(rows[0].textContent).toContain('· 2 exceptions');
    expect(rows[1].textContent).toContain('Mon–Sat');
    expect(rows[1].textContent).toContain('· 1 exception');
    expect(within(rows[1]).queryByText('Default')).toBeNull();
  });

  it('says when the project has no programs', async () => {
    serve([]);
    render(ProgramSettingsPage, { organisationId: 'o1', projectId: 'p1', permissions: MANAGER });
    expect(await screen.findByRole('heading', { name: 'No programs' })).toBeTruthy();
    expect(screen.getByText('Create a program from the Program module to configure settings here.')).toBeTruthy();
  });

  it('saves the defaults with empty values as null', async () => {
    serve([PROGRAM], { [`PATCH ${BASE}`]: json({ success: true, program: { ...PROGRAM, statusDate: null, criticalPathThreshold: 3 } }) });
    await openPage();
    await fireEvent.input(screen.getByLabelText('Status Date'), { target: { value: '' } });
    await fireEvent.input(screen.getByLabelText('Critical Path Threshold (days)'), { target: { value: '3' } });
    await fireEvent.click(screen.getByRole('button', { name: 'Save Settings' }));
    await waitFor(() => expect(showSuccess).toHaveBeenCalledWith('Settings saved for Main Works'));
    expect(bodyOf('PATCH')).toEqual({
      projectStartDate: '2026-02-02',
      statusDate: null,
      defaultCalendarId: 'c1',
      defaultSchedulingMode: 'auto',
      criticalPathThreshold: 3
    });
  });

  it('refuses a threshold above 30 before sending', async () => {
    await openPage();
    await fireEvent.input(screen.getByLabelText('Critical Path Threshold (days)'), { target: { value: '31' } });
    await fireEvent.click(screen.getByRole('button', { name: 'Save Settings' }));
    expect(await screen.findByText('Enter a whole number of days from 0 to 30')).toBeTruthy();
    expect(calls('PATCH')).toHaveLength(0);
  });

  it('shows the service’s words when the settings are refused', async () => {
    serve([PROGRAM], { [`PATCH ${BASE}`]: json({ success: false, message: 'Calendar not found' }, 404) });
    await openPage();
    await fireEvent.click(screen.getByRole('button', { name: 'Save Settings' }));
    await waitFor(() => expect(showError).toHaveBeenCalledWith('Calendar not found'));
  });

  it('will not save a calendar without working days', async () => {
    await openPage();
    await fireEvent.click(screen.getByRole('button', { name: 'Edit 6-Day Week' }));
    const dialog = await screen.findByRole('dialog', { name: 'Edit Calendar' });
    for (const day of ['Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday']) {
      await fireEvent.click(within(dialog).getByRole('button', { name: day }));
    }
    expect(within(dialog).getByRole('button', { name: 'Sunday' }).getAttribute('aria-pressed')).toBe('false');
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Save Calendar' }));
    expect(await within(dialog).findByText('A calendar needs at least one working day')).toBeTruthy();
    expect(calls('PUT')).toHaveLength(0);
  });

  it('sends a calendar with its exception changes', async () => {
    serve([PROGRAM], { [`PUT ${BASE}/calendars`]: json({ success: true }) });
    await openPage();
    await fireEvent.click(screen.getByRole('button', { name: 'Edit Standard 5-Day' }));
    const dialog = await screen.findByRole('dialog', { name: 'Edit Calendar' });
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Saturday' }));
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Remove exception 1' }));
    await fireEvent.click(within(dialog).getByRole('button', { name: /Add Exception/ }));
    const starts = within(dialog).getAllByLabelText('Start');
    const ends = within(dialog).getAllByLabelText('End');
    await fireEvent.input(starts[1], { target: { value: '2026-12-21' } });
    await fireEvent.input(ends[1], { target: { value: '2027-01-08' } });
    await fireEvent.input(within(dialog).getAllByPlaceholderText('e.g. Christmas Shutdown')[1], {
      target: { value: 'Christmas Shutdown' }
    });
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Save Calendar' }));
    await waitFor(() => expect(showSuccess).toHaveBeenCalledWith('Calendar saved'));
    expect(bodyOf('PUT')).toEqual({
      calendarId: 'c1',
      name: 'Standard 5-Day',
      workingPattern: { workingDays: [1, 2, 3, 4, 5, 6], hoursPerDay: 8, startHour: '07:00', endHour: '15:00' },
      exceptions: [
        { id: 'e1', startDate: '2026-04-03', endDate: '2026-04-06', _delete: true },
        { startDate: '2026-12-21', endDate: '2027-01-08', description: 'Christmas Shutdown' }
      ]
    });
  });

  it('creates a calendar with a trimmed name', async () => {
    serve([PROGRAM], {
      [`POST ${BASE}/calendars`]: json({
        success: true,
        id: 'c3',
        calendar: { ...PROGRAM.calendars[1], id: 'c3', name: 'Night Shift', workingPattern: PROGRAM.calendars[0].workingPattern, exceptions: [] }
      })
    });
    await openPage();
    await fireEvent.click(screen.getByRole('button', { name: /Add Calendar/ }));
    const dialog = await screen.findByRole('dialog', { name: 'New Calendar' });
    await fireEvent.input(within(dialog).getByLabelText('Calendar Name'), { target: { value: '  Night Shift ' } });
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Create Calendar' }));
    await waitFor(() => expect(showSuccess).toHaveBeenCalledWith('Calendar created'));
    expect(bodyOf('POST')).toEqual({ name: 'Night Shift' });
    const list = screen.getByRole('list', { name: 'Calendars of Main Works' });
    expect(await within(list).findByText('Night Shift')).toBeTruthy();
    expect(within(screen.getByLabelText('Default Calendar')).getByRole('option', { name: 'Night Shift' })).toBeTruthy();
  });

  it('tells the user when deleting the default calendar leaves the program without one', async () => {
    serve([PROGRAM], { [`DELETE ${BASE}/calendars?calendarId=c1`]: json({ success: true, clearedDefault: true }) });
    await openPage();
    await fireEvent.click(screen.getByRole('button', { name: 'Delete Standard 5-Day' }));
    const dialog = await screen.findByRole('dialog', { name: 'Delete Calendar' });
    expect(dialog.textContent).toContain('It is the default calendar of Main Works');
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Delete' }));
    await waitFor(() => expect(showSuccess).toHaveBeenCalledWith('Calendar deleted'));
    expect(showInfo).toHaveBeenCalledWith(expect.stringContaining('Main Works no longer has a default calendar'));
    expect((screen.getByLabelText('Default Calendar') as HTMLSelectElement).value).toBe('');
    const list = screen.getByRole('list', { name: 'Calendars of Main Works' });
    expect(within(list).queryByText('Standard 5-Day')).toBeNull();
    expect(within(screen.getByLabelText('Default Calendar')).queryByRole('option', { name: 'Standard 5-Day' })).toBeNull();
  });

  it('offers no changes without the manage right', async () => {
    await openPage({ permissions: { program: ['can_view_program'] } });
    expect(screen.queryByRole('button', { name: 'Save Settings' })).toBeNull();
    expect(screen.queryByRole('button', { name: /Add Calendar/ })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Edit Standard 5-Day' })).toBeNull();
  });

  it('offers no changes on an archived project', async () => {
    await openPage({ project: { archivedAt: '2026-06-01T00:00:00.000Z' } });
    expect(screen.queryByRole('button', { name: 'Save Settings' })).toBeNull();
  });

  it('shows no program to someone without the view right', async () => {
    render(ProgramSettingsPage, { organisationId: 'o1', projectId: 'p1', permissions: { directory: ['can_view_directory'] } });
    expect(await screen.findByRole('heading', { name: 'No access to the program' })).toBeTruthy();
    expect(apiFetch).not.toHaveBeenCalled();
  });
});
