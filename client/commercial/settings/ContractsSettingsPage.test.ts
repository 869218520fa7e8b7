// @vitest-environment jsdom
import { fireEvent, render, screen, waitFor, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const apiFetch = vi.hoisted(() => vi.fn<(path: string, init?: RequestInit) => Promise<Response>>());
const showSuccess = vi.hoisted(() => vi.fn());
const showError = vi.hoisted(() => vi.fn());
vi.mock('$foundation/api/fetch', () => ({ apiFetch }));
vi.mock('$foundation/api/messages', async (original) => ({
  ...(await original<typeof import('$foundation/api/messages')>()),
  showSuccess,
  showError
}));

const { default: ContractsSettingsPage } = await import('./ContractsSettingsPage.svelte');

const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status });
const rate = (id: string, name: string, extra: Record<string, unknown> = {}) => ({
  id, code: id.toUpperCase(), name, rate: 10, isDefault: false, description: null, organisationId: 'o1', projectId: null, ...extra
});

const PAGE_PATH = '/api/project/o1/p1/tools/contract-templates';
let pageData: Record<string, unknown>;
const calls = (method: string, path?: string) =>
  apiFetch.mock.calls.filter(([p, init]) => (init?.method ?? 'GET') === method && (!path || p === path));
const bodyOf = (call: [string, RequestInit?]) => JSON.parse(String(call[1]?.body));

function serve(writes: (path: string, body: Record<string, unknown>) => Response | undefined = () => undefined) {
  apiFetch.mockImplementation(async (path, init) => {
    const method = init?.method ?? 'GET';
    if (method === 'GET' && path === PAGE_PATH) return json({ success: true, ...pageData });
    if (method === 'GET' && path === '/api/organisation/o1/tools') return json({ success: true, ...pageData });
    return writes(path, init?.body ? JSON.parse(String(init.body)) : {}) ?? json({ success: false, error: 'Unexpected' }, 500);
  });
}

beforeEach(() => {
  pageData = {
    taxRates: [rate('own', 'Project GST', { projectId: 'p1', isDefault: true })],
    orgTaxRates: [
      rate('a', 'GST', { isActive: true }),
      rate('b', 'Export', { isActive: false }),
      rate('c', 'Zero', { isActive: false })
    ],
    contractStatuses: [],
    orgContractStatuses: [{ id: 's1', name: 'Odd', description: null, contractStatusStyle: 'purple', organisationId: 'o1', projectId: null, isActive: true }],
    contractTypes: [],
    orgContractTypes: []
  };
  serve();
});

afterEach(() => {
  vi.clearAllMocks();
  document.body.innerHTML = '';
});

const openProject = async (section: string, canManage = true) => {
  render(ContractsSettingsPage, { organisationId: 'o1', projectId: 'p1', section, canManage });
  await screen.findByRole('heading', { name: 'Contract Settings' });
};

describe('the project contract settings', { timeout: 20_000 }, () => {
  it('activates all with one request per inactive entry, reports the failures and then shows the service state', async () => {
    serve((path, body) => {
      if (path !== '/api/contracts/tax-rates/activate') return undefined;
      if (body.taxRateId === 'c') return json({ success: false, message: 'Tax rate is archived' }, 409);
      // What the service holds after the partial failure.
      pageData = { ...pageData, orgTaxRates: [rate('a', 'GST', { isActive: true }), rate('b', 'Export', { isActive: true }), rate('c', 'Zero', { isActive: false })] };
      return json({ success: true });
    });
    await openProject('tax-rates');
    await fireEvent.click(await screen.findByRole('button', { name: 'Activate all' }));

    await waitFor(() => expect(showError).toHaveBeenCalledWith('Failed to activate 1 tax rate'));
    expect(calls('POST', '/api/contracts/tax-rates/activate').map(bodyOf)).toEqual([
      { taxRateId: 'b', projectId: 'p1', isActive: true },
      { taxRateId: 'c', projectId: 'p1', isActive: true }
    ]);
    await waitFor(() => expect(calls('GET', PAGE_PATH)).toHaveLength(2));
    await waitFor(() => expect((screen.getByRole('switch', { name: 'Export active for this project' }) as HTMLElement).getAttribute('aria-checked')).toBe('true'));
    expect(screen.getByRole('switch', { name: 'Zero active for this project' }).getAttribute('aria-checked')).toBe('false');
  });

  it('makes the chosen tax rate the only default in both lists', async () => {
    serve((path) => (path === '/api/contracts/tax-rates/set-default' ? json({ success: true }) : undefined));
    await openProject('tax-rates');
    const orgRow = (await screen.findByText('GST')).closest('tr') as HTMLElement;
    await fireEvent.click(within(orgRow).getByRole('button', { name: /Set as default/ }));
    await waitFor(() => expect(showSuccess).toHaveBeenCalledWith('Default tax rate updated'));
    expect(bodyOf(calls('POST', '/api/contracts/tax-rates/set-default')[0])).toEqual({ taxRateId: 'a', projectId: 'p1' });
    expect(within(orgRow).getByText('Default')).toBeTruthy();
    const ownRow = screen.getByText('Project GST').closest('tr') as HTMLElement;
    expect(within(ownRow).queryByText('Default')).toBeNull();
  });

  it('shows a status with an unknown style as "Default"', async () => {
    await openProject('contract-statuses');
    const row = (await screen.findByText('Odd')).closest('tr') as HTMLElement;
    expect(within(row).getByText('Default')).toBeTruthy();
  });

  it('adds a project contract type with an upper-case prefix and refuses a missing one', async () => {
    serve((path) => (path === '/api/contracts/templates/types' ? json({ success: true, contractType: {} }) : undefined));
    await openProject('contract-types');
    await fireEvent.click(await screen.findByRole('button', { name: 'Add Contract Type' }));
    const dialog = await screen.findByRole('dialog', { name: 'Add Contract Type' });
    await fireEvent.input(within(dialog).getByLabelText('Name'), { target: { value: 'Head Contract' } });
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Add Contract Type' }));
    expect(within(dialog).getByText('Prefix is required')).toBeTruthy();
    expect(calls('POST')).toHaveLength(0);

    await fireEvent.input(within(dialog).getByLabelText('Prefix'), { target: { value: 'hc' } });
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Add Contract Type' }));
    await waitFor(() => expect(showSuccess).toHaveBeenCalledWith('Contract type added successfully'));
    const body = bodyOf(calls('POST', '/api/contracts/templates/types')[0]);
    expect(body).toMatchObject({ name: 'Head Contract', contractTypePrefix: 'HC', description: null, organisationId: 'o1', projectId: 'p1' });
    expect(body.id).toMatch(/^[A-Za-z0-9_-]{21}$/);
  });

  it('offers no changes without the right', async () => {
    await openProject('tax-rates', false);
    await screen.findByText('GST');
    expect(screen.queryByRole('button', { name: 'Activate all' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Add Tax Rate' })).toBeNull();
    expect((screen.getByRole('switch', { name: 'GST active for this project' }) as HTMLButtonElement).disabled).toBe(true);
  });
});

describe('the organisation contract settings', { timeout: 20_000 }, () => {
  it('starts with the accounting integration', async () => {
    render(ContractsSettingsPage, { organisationId: 'o1', section: null, canManage: true });
    expect(await screen.findByText('Accounting integration is not set up yet.')).toBeTruthy();
    const nav = screen.getByRole('navigation', { name: 'Contract Settings sections' });
    expect(within(nav).getAllByRole('link')[0].textContent).toBe('Accounting Integration');
    expect(within(nav).getAllByRole('link')[0].getAttribute('aria-current')).toBe('page');
  });
});
