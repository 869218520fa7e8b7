// @vitest-environment jsdom
import { fireEvent, render, screen, waitFor, within } from '@testing-library/svelte';
import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('$foundation/api/fetch', () => ({ apiFetch: vi.fn() }));
vi.mock('$foundation/api/messages', async (original) => ({
  ...(await original<typeof import('$foundation/api/messages')>()),
  showError: vi.fn(),
  showSuccess: vi.fn()
}));

import { apiFetch } from '$foundation/api/fetch';
import { showError, showSuccess } from '$foundation/api/messages';
import type { SavedView, ViewScope } from './api';
import type { ViewState } from './config';
import SavedViewsMenu from './SavedViewsMenu.svelte';

const view = (id: string, name: string, scope: ViewScope, config: SavedView['config'] = {}): SavedView => ({
  id,
  name,
  scope,
  tableKey: 'directory-organisations',
  organisationId: 'org-1',
  projectId: 'prj-1',
  config,
  createdBy: 'u1',
  createdAt: '2025-01-01T00:00:00Z',
  updatedAt: '2025-01-01T00:00:00Z'
});

const stored = [
  view('v1', 'Electrical trades', 'user', { columnFilters: [{ id: 'discipline', value: ['Electrical'] }] }),
  view('v2', 'Site team', 'project', { sorting: [{ id: 'name', desc: false }] }),
  view('v3', 'Head office', 'organisation')
];

type Handler = (init: RequestInit) => { status: number; body?: unknown };
let routes: Record<string, Handler>;
const calls: { key: string; path: string; init: RequestInit }[] = [];

function json(status: number, body?: unknown): Response {
  return new Response(body === undefined ? 'oops' : JSON.stringify(body), { status });
}

const tableState: ViewState = {
  sorting: [{ id: 'city', desc: true }],
  columnFilters: [{ id: 'state', value: ['NSW', 'VIC'] }],
  grouping: [],
  columnVisibility: {}
};

function renderMenu(props: Partial<{ organisationId: string; projectId: string; currentViewId: string }> = {}) {
  const applyConfig = vi.fn();
  const clearView = vi.fn();
  render(SavedViewsMenu, {
    tableKey: 'directory-organisations',
    organisationId: 'org-1',
    projectId: 'prj-1',
    getState: () => tableState,
    applyConfig,
    clearView,
    ...props
  });
  return { applyConfig, clearView };
}

async function openMenu() {
  await waitFor(() => expect(apiFetch).toHaveBeenCalled());
  await fireEvent.click(screen.getByRole('button', { name: /^Saved views/ }));
  return screen.findByPlaceholderText('Search views...');
}

async function saveView(name: string, scope?: string) {
  await openMenu();
  await fireEvent.click(screen.getByRole('button', { name: 'Save current view' }));
  const dialog = await screen.findByRole('dialog', { name: 'Save View' });
  expect(within(dialog).getByText('Save the current table configuration as a reusable view.')).toBeTruthy();
  await fireEvent.input(within(dialog).getByLabelText('Name'), { target: { value: name } });
  if (scope) await fireEvent.click(within(dialog).getByLabelText(scope));
  await fireEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
}

// Each case mounts the menu and opens layered popups; on a busy two-core machine that can take seconds.
describe('SavedViewsMenu', { timeout: 20_000 }, () => {
  beforeEach(() => {
    vi.clearAllMocks();
    calls.length = 0;
    routes = {
      'GET /api/data-table-presets': () => ({ status: 200, body: { success: true, data: stored } })
    };
    vi.mocked(apiFetch).mockImplementation(async (path: string, init: RequestInit = {}) => {
      const key = `${init.method ?? 'GET'} ${path.split('?')[0]}`;
      calls.push({ key, path, init });
      const handler = routes[key];
      if (!handler) return json(404, { success: false, message: 'Not found' });
      const { status, body } = handler(init);
      return json(status, body);
    });
  });

  it('lists the views of the table key in their three sections and narrows them by search', async () => {
    renderMenu();
    const search = await openMenu();
    expect(calls[0].path).toBe('/api/data-table-presets?tableKey=directory-organisations&organisationId=org-1&projectId=prj-1');
    for (const [heading, name] of [
      ['My Views', 'Electrical trades'],
      ['Project', 'Site team'],
      ['Organisation', 'Head office']
    ]) {
      const section = screen.getByRole('region', { name: heading });
      expect(within(section).getByRole('button', { name })).toBeTruthy();
    }

    await fireEvent.input(search, { target: { value: 'SITE' } });
    expect(screen.queryByRole('region', { name: 'My Views' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Site team' })).toBeTruthy();

    await fireEvent.input(search, { target: { value: 'nothing like it' } });
    expect(screen.getByText('No saved views.')).toBeTruthy();
  });

  it('says so when there are no views, and leaves out ids the page does not have', async () => {
    routes['GET /api/data-table-presets'] = () => ({ status: 200, body: { success: true, data: [] } });
    render(SavedViewsMenu, { tableKey: 'contracts-register', getState: () => tableState, applyConfig: vi.fn(), clearView: vi.fn() });
    await openMenu();
    expect(calls[0].path).toBe('/api/data-table-presets?tableKey=contracts-register');
    expect(screen.getByText('No saved views.')).toBeTruthy();
  });

  it('applies a view and makes it current; "Clear view" hands back to the table', async () => {
    const { applyConfig, clearView } = renderMenu();
    await openMenu();
    await fireEvent.click(screen.getByRole('button', { name: 'Electrical trades' }));
    expect(applyConfig).toHaveBeenCalledWith({ columnFilters: [{ id: 'discipline', value: ['Electrical'] }] });
    expect(screen.getByRole('button', { name: 'Saved views: Electrical trades' })).toBeTruthy();

    await openMenu();
    expect(screen.getByRole('button', { name: 'Electrical trades' }).getAttribute('aria-current')).toBe('true');
    await fireEvent.click(screen.getByRole('button', { name: 'Clear view' }));
    expect(clearView).toHaveBeenCalledOnce();
    expect(screen.getByRole('button', { name: 'Saved views' })).toBeTruthy();
  });

  it('saves the current state under the chosen scope and makes the new view current', async () => {
    routes['POST /api/data-table-presets'] = (init) => ({
      status: 200,
      body: { success: true, data: { ...view('v9', 'NSW by city', 'project'), ...JSON.parse(String(init.body)) } }
    });
    renderMenu();
    await saveView('  NSW by city ', 'Project members');

    await waitFor(() => expect(showSuccess).toHaveBeenCalledWith('View saved'));
    const post = calls.find((call) => call.key === 'POST /api/data-table-presets');
    expect(JSON.parse(String(post?.init.body))).toEqual({
      name: 'NSW by city',
      scope: 'project',
      tableKey: 'directory-organisations',
      organisationId: 'org-1',
      projectId: 'prj-1',
      config: { sorting: [{ id: 'city', desc: true }], columnFilters: [{ id: 'state', value: ['NSW', 'VIC'] }] }
    });
    expect(screen.getByRole('button', { name: 'Saved views: NSW by city' })).toBeTruthy();
    await openMenu();
    expect(within(screen.getByRole('region', { name: 'Project' })).getByRole('button', { name: 'NSW by city' })).toBeTruthy();
  });

  it('does nothing with an empty name and offers only the scopes the page can share in', async () => {
    renderMenu({ projectId: undefined });
    await saveView('   ');
    const dialog = screen.getByRole('dialog', { name: 'Save View' });
    expect(within(dialog).getByRole('button', { name: 'Save' }).hasAttribute('disabled')).toBe(true);
    expect((within(dialog).getByLabelText('Only me') as HTMLInputElement).checked).toBe(true);
    expect((within(dialog).getByLabelText('Project members') as HTMLInputElement).disabled).toBe(true);
    expect((within(dialog).getByLabelText('Organisation (admin only)') as HTMLInputElement).disabled).toBe(false);
    expect(calls.some((call) => call.key.startsWith('POST'))).toBe(false);
  });

  it.each([
    [403, { success: false, error: 'Only organisation administrators can save organisation views' }, 'Only organisation administrators can save organisation views'],
    [500, undefined, 'Failed to save view']
  ])('shows why a save failed (%i)', async (status, body, text) => {
    routes['POST /api/data-table-presets'] = () => ({ status, body });
    renderMenu();
    await saveView('Everyone', 'Organisation (admin only)');
    await waitFor(() => expect(showError).toHaveBeenCalledWith(text));
    expect(showSuccess).not.toHaveBeenCalled();
    expect(screen.getByRole('dialog', { name: 'Save View' })).toBeTruthy();
  });

  async function chooseAction(viewName: string, action: string) {
    await openMenu();
    await fireEvent.pointerDown(screen.getByRole('button', { name: `Actions for ${viewName}` }), { button: 0, pointerType: 'mouse' });
    await fireEvent.click(await screen.findByRole('menuitem', { name: action }));
  }

  it('updates a view to the current state', async () => {
    routes['PATCH /api/data-table-presets/v2'] = (init) => ({
      status: 200,
      body: { success: true, data: { ...stored[1], ...JSON.parse(String(init.body)) } }
    });
    renderMenu();
    await chooseAction('Site team', 'Update to current');
    await waitFor(() => expect(showSuccess).toHaveBeenCalledWith('View updated'));
    const patch = calls.find((call) => call.key === 'PATCH /api/data-table-presets/v2');
    expect(JSON.parse(String(patch?.init.body))).toEqual({
      config: { sorting: [{ id: 'city', desc: true }], columnFilters: [{ id: 'state', value: ['NSW', 'VIC'] }] }
    });
  });

  it('renames a view, and shows the service\'s refusal', async () => {
    let allowed = true;
    routes['PATCH /api/data-table-presets/v3'] = (init) =>
      allowed
        ? { status: 200, body: { success: true, data: { ...stored[2], ...JSON.parse(String(init.body)) } } }
        : { status: 403, body: { success: false, error: 'You cannot change this view' } };
    renderMenu();
    await chooseAction('Head office', 'Rename');
    const dialog = await screen.findByRole('dialog', { name: 'Rename View' });
    await fireEvent.input(within(dialog).getByLabelText('Name'), { target: { value: 'Main office' } });
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(showSuccess).toHaveBeenCalledWith('View renamed'));

    allowed = false;
    await chooseAction('Main office', 'Rename');
    const again = await screen.findByRole('dialog', { name: 'Rename View' });
    await fireEvent.click(within(again).getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(showError).toHaveBeenCalledWith('You cannot change this view'));
  });

  it('deletes a view, clearing it when it was current', async () => {
    routes['DELETE /api/data-table-presets/v1'] = () => ({ status: 200, body: { success: true } });
    renderMenu({ currentViewId: 'v1' });
    await chooseAction('Electrical trades', 'Delete');
    await waitFor(() => expect(showSuccess).toHaveBeenCalledWith('View deleted'));
    expect(screen.queryByRole('button', { name: 'Electrical trades' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Saved views' })).toBeTruthy();
  });

  it('keeps a view the service would not delete', async () => {
    routes['DELETE /api/data-table-presets/v2'] = () => ({ status: 500 });
    renderMenu();
    await chooseAction('Site team', 'Delete');
    await waitFor(() => expect(showError).toHaveBeenCalledWith('Failed to delete view'));
    // The list stays open after an action, so the user sees its outcome.
    expect(screen.getByRole('button', { name: 'Site team' })).toBeTruthy();
  });
});
