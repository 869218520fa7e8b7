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

const { default: BudgetCodesPage } = await import('./BudgetCodesPage.svelte');

const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status });
const code = (id: string, order: number, parentCostCodeId: string | null = null, extra: Record<string, unknown> = {}) => ({
  id, code: id.toUpperCase(), name: `Name ${id}`, description: null, parentCostCodeId, level: parentCostCodeId ? 2 : 1, order, organisationId: 'o1', ...extra
});

let pageData: Record<string, unknown>;
const calls = (method: string, path?: string) =>
  apiFetch.mock.calls.filter(([p, init]) => (init?.method ?? 'GET') === method && (!path || p === path));
const bodyOf = (call: [string, RequestInit?]) => JSON.parse(String(call[1]?.body));

function serve(writes: (path: string, init?: RequestInit) => Response | undefined = () => undefined) {
  apiFetch.mockImplementation(async (path, init) => {
    const method = init?.method ?? 'GET';
    if (method === 'GET' && (path === '/api/organisation/o1/tools' || path === '/api/project/o1/p1/tools/budget-codes')) {
      return json({ success: true, ...pageData });
    }
    return writes(path, init) ?? json({ success: false, error: 'Unexpected' }, 500);
  });
}

beforeEach(() => {
  pageData = { costTypes: [], costCodes: [code('a', 1), code('b', 2), code('b1', 1, 'b')] };
  serve();
});

afterEach(() => {
  vi.clearAllMocks();
  document.body.innerHTML = '';
});

async function openCostCodes(props: Record<string, unknown> = {}) {
  render(BudgetCodesPage, { organisationId: 'o1', canManage: true, ...props });
  const tab = await screen.findByRole('tab', { name: 'Cost Codes' });
  await fireEvent.mouseDown(tab);
  await fireEvent.pointerDown(tab);
  await fireEvent.click(tab);
  return screen.findByRole('table', { name: 'Cost codes' });
}

async function chooseAction(codeText: string, action: string) {
  await fireEvent.pointerDown(screen.getByRole('button', { name: `Actions for ${codeText}` }), { button: 0, pointerType: 'mouse' });
  await fireEvent.click(await screen.findByRole('menuitem', { name: action }));
}

const shownCodes = (table: HTMLElement) =>
  within(table)
    .getAllByRole('row')
    .slice(1)
    .map((row) => row.getAttribute('data-code-row'));

describe('the organisation cost codes', { timeout: 20_000 }, () => {
  it('stages a move, then saves the changed codes in one reorder call', async () => {
    serve((path) => (path === '/api/contracts/templates/cost-codes/reorder' ? json({ success: true }) : undefined));
    const table = await openCostCodes();
    expect(shownCodes(table)).toEqual(['a', 'b', 'b1']);

    await chooseAction('A', 'Move to bottom');
    expect(shownCodes(table)).toEqual(['b', 'b1', 'a']);
    expect(calls('PUT')).toHaveLength(0);

    await fireEvent.click(screen.getByRole('button', { name: 'Save hierarchy changes' }));
    await waitFor(() => expect(showSuccess).toHaveBeenCalledWith('Cost code hierarchy updated successfully'));
    expect(bodyOf(calls('PUT', '/api/contracts/templates/cost-codes/reorder')[0])).toEqual({
      costCodes: [{ id: 'a', order: 1002, parentCostCodeId: null }]
    });
    expect(calls('GET')).toHaveLength(2);
  });

  it('discards staged moves', async () => {
    const table = await openCostCodes();
    await chooseAction('A', 'Move to bottom');
    await fireEvent.click(screen.getByRole('button', { name: 'Discard changes' }));
    expect(shownCodes(table)).toEqual(['a', 'b', 'b1']);
    expect(showInfo).toHaveBeenCalledWith('Changes discarded');
    expect(screen.queryByRole('button', { name: 'Save hierarchy changes' })).toBeNull();
  });

  it('adds a code after every other, one level below its parent', async () => {
    serve((path) => (path === '/api/contracts/templates/cost-codes' ? json({ success: true, costCode: {} }) : undefined));
    await openCostCodes();
    await fireEvent.click(screen.getByRole('button', { name: 'Add Cost Code' }));
    const dialog = await screen.findByRole('dialog', { name: 'Add Cost Code' });
    await fireEvent.input(within(dialog).getByLabelText('Code'), { target: { value: '02.10' } });
    await fireEvent.input(within(dialog).getByLabelText('Name'), { target: { value: 'Piling' } });
    await fireEvent.change(within(dialog).getByLabelText('Parent Code'), { target: { value: 'b1' } });
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Add Cost Code' }));
    await waitFor(() => expect(showSuccess).toHaveBeenCalledWith('Cost code added successfully'));
    expect(bodyOf(calls('POST', '/api/contracts/templates/cost-codes')[0])).toMatchObject({
      code: '02.10',
      name: 'Piling',
      description: null,
      parentCostCodeId: 'b1',
      level: 3,
      order: 3,
      organisationId: 'o1'
    });
  });
});

describe('the project budget codes', { timeout: 20_000 }, () => {
  it('deactivates all with one request per active code and reloads', async () => {
    pageData = { costTypes: [], costCodes: [code('a', 1, null, { isActive: true }), code('b', 2, null, { isActive: false }), code('c', 3, null, { isActive: true })] };
    serve((path) => (path === '/api/contracts/cost-codes/activate' ? json({ success: true }) : undefined));
    await openCostCodes({ projectId: 'p1' });
    await fireEvent.click(screen.getByRole('button', { name: 'Deactivate All' }));
    await waitFor(() => expect(showSuccess).toHaveBeenCalledWith('All cost codes deactivated for project'));
    expect(calls('POST', '/api/contracts/cost-codes/activate').map(bodyOf)).toEqual([
      { costCodeId: 'a', projectId: 'p1', isActive: false },
      { costCodeId: 'c', projectId: 'p1', isActive: false }
    ]);
    await waitFor(() => expect(calls('GET')).toHaveLength(2));
  });
});
