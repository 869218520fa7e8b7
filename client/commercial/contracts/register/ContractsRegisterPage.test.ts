// @vitest-environment jsdom
import { fireEvent, render, screen, waitFor, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { RegisterData, RegisterMetrics } from '../types';
import { ROWS } from './test-rows';

const apiFetch = vi.hoisted(() => vi.fn<(path: string, init?: RequestInit) => Promise<Response>>());
const address = vi.hoisted(() => ({ url: new URL('https://app.test/o1/p1/contracts/register') }));
const goto = vi.hoisted(() =>
  vi.fn(async (target: string | URL) => {
    address.url = new URL(target, address.url);
  })
);
const showSuccess = vi.hoisted(() => vi.fn());
const showError = vi.hoisted(() => vi.fn());
vi.mock('$app/state', () => ({
  page: {
    get url() {
      return address.url;
    }
  }
}));
vi.mock('$app/navigation', () => ({ goto }));
vi.mock('$foundation/api/fetch', () => ({ apiFetch }));
vi.mock('$foundation/api/messages', async (original) => ({
  ...(await original<typeof import('$foundation/api/messages')>()),
  showSuccess,
  showError
}));

const { default: ContractsRegisterPage } = await import('./ContractsRegisterPage.svelte');

const reply = (status: number, body: unknown) => new Response(JSON.stringify(body), { status });

const METRICS: RegisterMetrics = {
  currency: 'AUD',
  excludedContracts: 1,
  totalContractValue: 512000,
  totalApprovedAmount: 122500,
  percentComplete: 23.9,
  totalExecutedValue: 10000,
  totalRevisedBudget: 12000,
  percentExecuted: 83.3,
  claimsInWorkflow: 2,
  claimsOverdue: 1,
  retentionHeld: 1250
};

const HOST: RegisterData = {
  data: ROWS,
  metrics: METRICS,
  isHostOrganisation: true,
  contractStatuses: [],
  organisations: {
    'org-coast': { id: 'org-coast', name: 'Coastline Concrete', logoUrl: null, abn: '51 824 753 556', email: 'office@coastline.test', phone: '02 9000 1234', address: '4 Wharf St, Newcastle' }
  },
  permissions: { canCreate: true, canEdit: true, canDelete: true }
};

const PARTNER: RegisterData = {
  ...HOST,
  data: ROWS.slice(0, 1).map((row) => ({ ...row, totalScheduleOfValues: null, approvedAmount: null, progressPercentage: null })),
  metrics: null,
  isHostOrganisation: false,
  permissions: { canCreate: false, canEdit: true, canDelete: true }
};

const ALL_RIGHTS = { contracts: ['can_view_contracts', 'can_create_contracts', 'can_edit_contracts', 'can_delete_contracts'] };

function open(data: RegisterData | undefined, options: { tab?: 'cost' | 'revenue'; archived?: boolean; onReload?: () => void } = {}) {
  return render(ContractsRegisterPage, {
    organisationId: 'o1',
    projectId: 'p1',
    data,
    permissions: ALL_RIGHTS,
    project: { isArchived: options.archived === true },
    tab: options.tab ?? 'cost',
    onTabChange: vi.fn(),
    onReload: options.onReload ?? vi.fn()
  });
}

const plain = (text: string | null | undefined) => (text ?? '').replace(/\u00a0/g, ' ').trim();

function footer(column: string): string {
  const cell = document.querySelector(`tfoot td[data-column="${column}"]`);
  return plain(cell?.textContent);
}

function bodyRow(number: string): HTMLElement {
  const link = screen.getByRole('link', { name: number });
  return link.closest('tr') as HTMLElement;
}

const cells = (number: string) => [...bodyRow(number).querySelectorAll('td')].map((cell) => plain(cell.textContent));

beforeEach(() => {
  address.url = new URL('https://app.test/o1/p1/contracts/register');
  apiFetch.mockImplementation(async () => reply(200, { success: true, data: [] }));
});

afterEach(() => {
  vi.clearAllMocks();
  document.body.innerHTML = '';
});

// Mounting the whole register is slow on a busy machine; the guard is generous, nothing is timed.
describe('the contracts register', { timeout: 20_000 }, () => {
  it('lists the cost contracts grouped by type, numbers in natural order, money in each row’s currency', () => {
    open(HOST);
    const numbers = screen.getAllByRole('link').map((link) => link.textContent?.trim()).filter((text) => /^[A-Z]+-\d/.test(text ?? ''));
    expect(numbers).toEqual(['SC-2', 'SC-10', 'SUP-001']);
    expect(screen.queryByRole('link', { name: 'HC-001' })).toBeNull();
    expect(screen.getByRole('button', { name: /Contract Type:\s*Subcontract/ })).toBeTruthy();

    expect(cells('SUP-001')).toEqual(expect.arrayContaining(['USD 3,000', 'USD 1,000', '33.3%', '4']));
    // A missing approval reads "- -", never "$0".
    // (The company's logo shows its initials when it has no image.)
    expect(cells('SC-2')).toEqual(['', 'SC-2', 'Concrete pour', 'Draft', 'CO Coastline Concrete', '$2,000', '- -', '- -', '1', '']);

    expect(footer('totalScheduleOfValues')).toBe('$12,000 · USD 3,000');
    expect(footer('approvedAmount')).toBe('$2,500 · USD 1,000');
    expect(footer('claimsCount')).toBe('7');
  });

  it('sums the footers over the rows the search leaves', async () => {
    open(HOST);
    await fireEvent.click(screen.getByRole('button', { name: 'Search' }));
    await fireEvent.input(screen.getByRole('searchbox', { name: 'Search' }), { target: { value: 'coastline' } });
    await waitFor(() => expect(screen.queryByRole('link', { name: 'SC-10' })).toBeNull());
    expect(footer('totalScheduleOfValues')).toBe('$2,000');
    expect(footer('approvedAmount')).toBe('- -');
    expect(footer('claimsCount')).toBe('1');
  });

  it('shows the revenue tab’s rows, and zero totals in AUD when a tab has none', () => {
    const { unmount } = open(HOST, { tab: 'revenue' });
    expect(screen.getByRole('link', { name: 'HC-001' })).toBeTruthy();
    expect(screen.getByRole('tab', { name: 'Revenue Contracts', selected: true })).toBeTruthy();
    unmount();
    open({ ...HOST, data: [] });
    expect(screen.getByText('No contracts found.')).toBeTruthy();
    expect(footer('totalScheduleOfValues')).toBe('$0');
    expect(footer('approvedAmount')).toBe('$0');
  });

  it('keeps the tab in the address when the table is reset', async () => {
    address.url = new URL('https://app.test/o1/p1/contracts/register?tab=revenue&search=head');
    open(HOST, { tab: 'revenue' });
    await fireEvent.click(screen.getByRole('button', { name: 'Reset' }));
    expect(goto).toHaveBeenLastCalledWith('/o1/p1/contracts/register?tab=revenue', expect.anything());
  });

  it('shows the host its metrics in the metrics’ currency, with the excluded contracts noted', () => {
    open(HOST);
    const panel = within(screen.getByRole('region', { name: 'Contract Metrics' }));
    expect(panel.getByText('24%')).toBeTruthy();
    expect(panel.getByText('Excludes 1 contract in other currencies')).toBeTruthy();
    expect(plain(panel.getByText('Remaining').nextElementSibling?.textContent)).toBe('$389,500.00');
    expect(panel.getByRole('link', { name: '2' }).getAttribute('href')).toBe('/o1/p1/contracts/workflows?tab=claims');
    expect(panel.getByText('1').classList.contains('metric-danger')).toBe(true);
  });

  it('shows a partner the rows without metrics, settings or deletion', async () => {
    open(PARTNER);
    expect(screen.queryByRole('region', { name: 'Contract Metrics' })).toBeNull();
    expect(screen.queryByRole('link', { name: /Create Contract/ })).toBeNull();
    expect(cells('SC-10').filter((text) => text === '- -')).toHaveLength(3);
    expect(footer('totalScheduleOfValues')).toBe('- -');
    await fireEvent.pointerDown(screen.getByRole('button', { name: 'Actions for SC-10' }), { button: 0, pointerType: 'mouse' });
    expect(await screen.findByRole('menuitem', { name: 'View Contract' })).toBeTruthy();
    expect(screen.queryByRole('menuitem', { name: 'Edit Contract' })).toBeNull();
    expect(screen.queryByRole('menuitem', { name: 'Delete Contract' })).toBeNull();
  });

  it.each([
    ['with the right in an open project', false, true],
    ['not in an archived project', true, false]
  ])('offers "Create Contract" %s', (_, archived, shown) => {
    open(HOST, { archived });
    expect(screen.queryByRole('link', { name: /Create Contract/ }) !== null).toBe(shown);
  });

  it('opens the contracted company’s card', async () => {
    open(HOST);
    await fireEvent.click(screen.getByRole('button', { name: 'Coastline Concrete' }));
    const card = await screen.findByRole('dialog');
    expect(within(card).getByRole('heading', { name: 'Coastline Concrete' })).toBeTruthy();
    expect(within(card).getByText('51 824 753 556')).toBeTruthy();
    expect(within(card).getByRole('link', { name: 'office@coastline.test' })).toBeTruthy();
  });
});

describe('deleting a contract', { timeout: 20_000 }, () => {
  async function askToDelete(number: string) {
    await fireEvent.pointerDown(screen.getByRole('button', { name: `Actions for ${number}` }), { button: 0, pointerType: 'mouse' });
    expect((await screen.findByRole('menuitem', { name: 'Edit Contract' })).textContent).toContain('Edit Contract');
    await fireEvent.click(screen.getByRole('menuitem', { name: 'Delete Contract' }));
    const dialog = await screen.findByRole('dialog');
    expect(within(dialog).getByText('Are you sure you want to delete this contract? This action cannot be undone.')).toBeTruthy();
    expect(within(dialog).getByText('Contracts with approved progress claims or variations cannot be deleted.')).toBeTruthy();
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Delete Contract' }));
    return dialog;
  }

  it('shows a refusal’s message with its details beneath, and keeps the register', async () => {
    const onReload = vi.fn();
    apiFetch.mockImplementation(async (path, init) =>
      init?.method === 'DELETE'
        ? reply(409, { success: false, message: 'This contract cannot be deleted', details: 'It has 2 approved progress claims and 1 approved variation.' })
        : reply(200, { success: true, data: [] })
    );
    open(HOST, { onReload });
    const dialog = await askToDelete('SC-10');
    const alert = await within(dialog).findByRole('alert');
    expect(within(alert).getByText('This contract cannot be deleted')).toBeTruthy();
    expect(within(alert).getByText('It has 2 approved progress claims and 1 approved variation.')).toBeTruthy();
    expect(showError).toHaveBeenCalledWith('This contract cannot be deleted', { description: 'It has 2 approved progress claims and 1 approved variation.' });
    expect(apiFetch).toHaveBeenCalledWith('/api/contracts/o1/p1/c10', expect.objectContaining({ method: 'DELETE' }));
    expect(onReload).not.toHaveBeenCalled();
  });

  it('says so and reloads when the contract is deleted', async () => {
    const onReload = vi.fn();
    apiFetch.mockImplementation(async (path, init) =>
      init?.method === 'DELETE' ? reply(200, { success: true, message: 'Contract deleted successfully' }) : reply(200, { success: true, data: [] })
    );
    open(HOST, { onReload });
    await askToDelete('SC-2');
    await waitFor(() => expect(onReload).toHaveBeenCalledTimes(1));
    expect(showSuccess).toHaveBeenCalledWith('Contract deleted successfully');
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  });
});
